#pragma once

// A clean settings store for one test: the test process has a store of its own (testmain.cpp),
// and this empties it and the program-wide record, so no test sees another's choices.

#include "storage/appsettings.h"

#include <QSettings>

namespace testsupport {

inline void resetStoredSettings()
{
    QSettings store;
    store.clear();
    store.sync();
    g_appSettings = AppSettings{};
}

} // namespace testsupport
