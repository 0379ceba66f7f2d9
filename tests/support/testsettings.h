#pragma once

// A clean settings store for one test: the test process has a store of its own (testmain.cpp),
// and this empties it, so no test sees another's choices.

#include "storage/settingsstore.h"

#include <QSettings>

namespace testsupport {

inline void resetStoredSettings()
{
    QSettings store;
    store.clear();
    store.sync();
}

// The store the program's parts are handed in tests: the process's one handle on the test's
// settings file, as the window uses.
inline QSettings& store()
{
    return settingsstore::handle();
}

} // namespace testsupport
