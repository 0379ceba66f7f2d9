#pragma once

// A clean settings store for one test: the test process has a store of its own (testmain.cpp),
// and this empties it, so no test sees another's choices.

#include "storage/instruments.h"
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

// The built-in instruments, for parts that need a list of instruments but none of the player's.
inline const Instruments& builtInInstruments()
{
    static const Instruments list(kInstrumentTuning());
    return list;
}

// The instruments the store holds, the built-in ones and the player's own, as a window loads
// them.
inline Instruments storedInstruments()
{
    Instruments list(kInstrumentTuning());
    list.loadUserInstruments(store());
    return list;
}

} // namespace testsupport
