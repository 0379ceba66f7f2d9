/*
 * Checks the input device remembered for each instrument, where having no entry differs from
 * having one with an empty device name.
 */
#include "storage/instrumentinputs.h"

#include <QSettings>

#include <gtest/gtest.h>

TEST(InstrumentInputs, StoredRenamedAndRemoved)
{
    QSettings().clear();
    EXPECT_FALSE(instrumentinputs::get(0)) << "nothing stored: whatever is in use";
    instrumentinputs::set(0, {false, ""});
    EXPECT_EQ(instrumentinputs::get(0), (InstrumentInput{false, ""}))
        << "the system's default device";
    instrumentinputs::set(1, {true, ""});
    // An empty name is a valid choice for audio but not for MIDI, so this entry counts as not
    // stored.
    EXPECT_FALSE(instrumentinputs::get(1)) << "a MIDI port needs a name";

    instrumentinputs::set(2, {false, "USB Audio"});
    instrumentinputs::set(3, {true, "USB Audio"});
    instrumentinputs::renameAudioDevice("USB Audio", "2- USB Audio");
    EXPECT_EQ(instrumentinputs::get(2)->device, "2- USB Audio");
    EXPECT_EQ(instrumentinputs::get(3)->device, "USB Audio")
        << "a MIDI port of the same name is another device";

    // Removes one instrument's entry and leaves its neighbour's alone.
    instrumentinputs::remove(2);
    EXPECT_FALSE(instrumentinputs::get(2));
    EXPECT_TRUE(instrumentinputs::get(3));
    QSettings().clear();
}
