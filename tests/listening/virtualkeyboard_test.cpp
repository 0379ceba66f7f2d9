/*
 * Drives a VirtualKeyboard directly with key and note calls and reads its signals through spies.
 * Each test gets its own newly opened keyboard with base note 60, so A plays 60 and K plays 72
 * until the octave is moved.
 */
#include "listening/virtualkeyboard.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Keys : ::testing::Test
{
    VirtualKeyboard keyboard;
    QSignalSpy on{&keyboard, &VirtualKeyboard::noteOn};
    QSignalSpy off{&keyboard, &VirtualKeyboard::noteOff};
    QSignalSpy changed{&keyboard, &VirtualKeyboard::changed};

    void SetUp() override { keyboard.open(); }
};

} // namespace

TEST_F(Keys, ANoteEndsWithTheKeyThatStartedItWhateverTheOctaveSince)
{
    EXPECT_TRUE(keyboard.keyPress(Qt::Key_K, false));
    // X moves the base from 60 to 72 while K is still down. The release must therefore use the
    // note stored at the press, 72, since K would now give 84.
    EXPECT_TRUE(keyboard.keyPress(Qt::Key_X, false));
    EXPECT_TRUE(keyboard.keyPress(Qt::Key_K, true))
        << "auto-repeat is the keyboard's, but plays nothing";
    ASSERT_EQ(on.count(), 1);
    EXPECT_EQ(on.at(0).at(0).toInt(), 72);
    EXPECT_EQ(keyboard.baseNote(), 72);
    EXPECT_TRUE(keyboard.keyRelease(Qt::Key_K, false));
    ASSERT_EQ(off.count(), 1);
    EXPECT_EQ(off.at(0).at(0).toInt(), 72) << "the C pressed, not the one an octave up";
    EXPECT_FALSE(keyboard.keyPress(Qt::Key_Q, false)) << "not a key of the keyboard";
}

TEST_F(Keys, OctaveAndVelocityStopAtTheirEnds)
{
    // Three presses go 60, 48, 36, 24; the other two meet the lower end and change nothing.
    for (int i = 0; i < 5; ++i)
        keyboard.keyPress(Qt::Key_Z, false);
    EXPECT_EQ(keyboard.baseNote(), 24);
    changed.clear();
    keyboard.keyPress(Qt::Key_Z, false);
    EXPECT_TRUE(changed.isEmpty()) << "nothing moved";
    keyboard.changeVelocity(1); // 116
    keyboard.keyPress(Qt::Key_V, false);
    EXPECT_EQ(keyboard.velocity(), 127);
}

TEST_F(Keys, ANoteHeldByAKeyAndTheMouseEndsWhenBothLetGo)
{
    keyboard.keyPress(Qt::Key_A, false);
    // Note 60 now has two holders, so the key's release leaves one and noteOff must wait for
    // releaseNote.
    keyboard.pressNote(60);
    keyboard.keyRelease(Qt::Key_A, false);
    EXPECT_TRUE(off.isEmpty());
    keyboard.releaseNote(60);
    EXPECT_EQ(off.count(), 1);
}

TEST_F(Keys, TheVisibleOctaveMovesToFitTheNotesAsked)
{
    keyboard.fitNotes({});
    EXPECT_EQ(keyboard.baseNote(), 60);
    keyboard.fitNotes({40, 41});
    EXPECT_EQ(keyboard.baseNote(), 36);
    // With the base at 36, note 50 is already in view, so the base stays.
    keyboard.fitNotes({40, 50});
    EXPECT_EQ(keyboard.baseNote(), 36) << "already visible";
}

TEST_F(Keys, ClosingEndsEveryHeldNoteAndTheKeysStopPlaying)
{
    keyboard.keyPress(Qt::Key_A, false);
    keyboard.keyPress(Qt::Key_D, false);
    keyboard.close();
    EXPECT_EQ(off.count(), 2);
    EXPECT_FALSE(keyboard.keyPress(Qt::Key_A, false));
    EXPECT_EQ(on.count(), 2);
}
