#pragma once

// A clean settings store for one test: the test process has a store of its own (testmain.cpp),
// and this empties it, so no test sees another's choices.

#include <QSettings>

namespace testsupport {

inline void resetStoredSettings()
{
    QSettings store;
    store.clear();
    store.sync();
}

} // namespace testsupport
