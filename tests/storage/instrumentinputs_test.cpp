/*
 * Takes one store through setting, renaming and removing the input remembered for each instrument;
 * the steps build on each other, so their order matters. An audio input with an empty name is a
 * real record, distinct from having none.
 */
#include "storage/instrumentinputs.h"

#include "testsettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// On a store of the test's own: the parts are handed the store they keep their records in.
TEST(InstrumentInputs, StoredRenamedAndRemoved)
{
    const QTemporaryDir folder;
    QSettings store(folder.filePath("own.ini"), QSettings::IniFormat);
    EXPECT_FALSE(instrumentinputs::get(store, 0)) << "nothing stored: whatever is in use";
    instrumentinputs::set(store, 0, {false, ""});
    EXPECT_EQ(instrumentinputs::get(store, 0), (InstrumentInput{false, ""}))
        << "the system's default device";
    instrumentinputs::set(store, 1, {true, ""});
    EXPECT_FALSE(instrumentinputs::get(store, 1)) << "a MIDI port needs a name";

    instrumentinputs::set(store, 2, {false, "USB Audio"});
    instrumentinputs::set(store, 3, {true, "USB Audio"});
    // Instruments 2 and 3 hold the same name and differ only in the MIDI flag, so the rename has
    // to compare both.
    instrumentinputs::renameAudioDevice(store, "USB Audio", "2- USB Audio");
    EXPECT_EQ(instrumentinputs::get(store, 2)->device, "2- USB Audio");
    EXPECT_EQ(instrumentinputs::get(store, 3)->device, "USB Audio")
        << "a MIDI port of the same name is another device";

    instrumentinputs::remove(store, 2);
    EXPECT_FALSE(instrumentinputs::get(store, 2));
    EXPECT_TRUE(instrumentinputs::get(store, 3));
    // Instrument 3 is still in the test's own store here, so finding it in the process's store
    // would mean the store argument was ignored.
    EXPECT_FALSE(instrumentinputs::get(testsupport::store(), 3))
        << "the process's store is untouched";
}
