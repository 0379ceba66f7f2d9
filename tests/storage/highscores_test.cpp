/*
 * Pins down the names under which best scores and passed levels are stored, what a score's key
 * takes from the setup, and how entries are replaced, counted and removed. A setup becomes a key
 * through keyOf(), modeOption() packs a mode's own choices into one number, and settingsName()
 * turns the key into the stored name. A changed name would leave the entries users already have
 * unreachable, hence the literal strings. Several tests also write through QSettings() directly,
 * to plant values the storage functions would then have to cope with.
 */
#include "storage/highscores.h"

#include "storage/appsettings.h"
#include "testsettings.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The tests share the process's default store, so it is emptied before each one, in case a run was
// cut off, and again afterwards.
struct Tables : ::testing::Test
{
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

// The second field, 3, is the mode option, although the stored name puts it last; the fields after
// it are session 1 with option 20, key 1, scale 5, the instrument and the box.
HighScoreKey echoKey(int instrument = 2)
{
    return {6, 3, 1, 20, 1, 5, instrument, 40, 52};
}

} // namespace

TEST_F(Tables, KeysAreWrittenAsTheirNamesSay)
{
    EXPECT_EQ(highscores::settingsName(echoKey()),
              "mode6_session1_option20_key1_scale5_instrument2_box40-52_modeoption3");
    // Only the mode option is dropped at 0: mode 0 and instrument 0 are still written out, and a
    // negative key keeps its sign.
    HighScoreKey random{0, 0, 2, 3000, -3, 6, 0, 40, 79};
    EXPECT_EQ(highscores::settingsName(random),
              "mode0_session2_option3000_key-3_scale6_instrument0_box40-79")
        << "no suffix without a mode option";
    EXPECT_EQ(levelprogress::settingsName({8, -1, 5, 28, 43}), "instrument8_key-1_scale5_box28-43");

    GameOptions o;
    o.intervalsHeard = false;
    o.intervalDirection = 0;
    EXPECT_EQ(highscores::modeOption(GameMode::Intervals, o), 1)
        << "intervals always have a suffix";
    o.melodyTune.clear();
    // The 32-bit offset basis is 2166136261; its last six digits plus one give 136262.
    EXPECT_EQ(highscores::modeOption(GameMode::Melodies, o), 136262)
        << "FNV-1a of nothing is its offset basis";
    EXPECT_EQ(highscores::tuneHash("a"), 0xe40c292cu);
    o.chordNotesHidden = true;
    o.chordProgression = 2;
    o.chordKind = 1;
    o.chordUpAndDown = true;
    o.chordInversions = false;
    // Can be read as one decimal digit for each choice: the 2 matches the progression, the last 0
    // the inversions left off, and the ones the hidden notes, the kind and up-and-down.
    EXPECT_EQ(highscores::modeOption(GameMode::Chords, o), 12110);
}

// A mode's table counts only what the mode uses of the setup: a key and scale where it plays in
// them, a box where its questions come from one.
TEST_F(Tables, ASessionsKeyHoldsWhatItsModeUses)
{
    struct Case
    {
        GameMode mode;
        bool wholeInstrument;
        bool keyAndScale;
        bool box;
    };
    for (const Case& c :
         {Case{GameMode::Echo, false, true, true}, Case{GameMode::NoteHunt, false, true, true},
          Case{GameMode::NoteHunt, true, true, false},
          Case{GameMode::KeySignatures, false, false, false},
          Case{GameMode::Melodies, false, false, false}}) {
        SCOPED_TRACE(gameModeName(c.mode) + (c.wholeInstrument ? ", whole instrument" : ""));
        AppSettings setup;
        setup.gameMode = c.mode;
        setup.gameOptions.noteHuntWholeInstrument = c.wholeInstrument;
        // The key and the box notes are not 0, so a field the mode leaves out, which must be 0,
        // can be told from one copied from the setup.
        setup.keyFifths = -2;
        setup.scaleType = music::ScaleType::Dorian;
        setup.instrumentId = 3;
        setup.box.fromNote = 45;
        setup.box.toNote = 57;
        const HighScoreKey key = highscores::keyOf(setup);
        EXPECT_EQ(key.mode, static_cast<int>(c.mode));
        EXPECT_EQ(key.instrument, 3);
        EXPECT_EQ(key.keySignature, c.keyAndScale ? -2 : 0);
        EXPECT_EQ(key.scale, c.keyAndScale ? static_cast<int>(music::ScaleType::Dorian) : 0);
        EXPECT_EQ(std::pair(key.boxLow, key.boxHigh), c.box ? std::pair(45, 57) : std::pair(0, 0));
    }
}

// record() returns whether the score became the best, and the best that stood before it. So 150
// after a rejected -25 gives true with no earlier best, and 120 after that gives false with 150.
TEST_F(Tables, TheBestScoreIsKeptAndOnlyABetterOneReplacesIt)
{
    const HighScoreKey key = echoKey();
    EXPECT_FALSE(highscores::best(testsupport::store(), key));
    EXPECT_EQ(highscores::record(testsupport::store(), key, -25),
              (std::pair<bool, std::optional<int>>{false, std::nullopt}));
    EXPECT_FALSE(highscores::best(testsupport::store(), key))
        << "a first score of 0 or less leaves no entry";
    EXPECT_EQ(highscores::record(testsupport::store(), key, 150),
              (std::pair<bool, std::optional<int>>{true, std::nullopt}));
    EXPECT_EQ(highscores::record(testsupport::store(), key, 120),
              (std::pair<bool, std::optional<int>>{false, 150}));
    EXPECT_EQ(highscores::best(testsupport::store(), key), 150);

    QSettings().setValue("HighScores/" + highscores::settingsName(echoKey(5)), "lots");
    EXPECT_FALSE(highscores::best(testsupport::store(), echoKey(5)))
        << "a stored value that is no number is no best score";
}

// "instrument1" is also the start of "instrument11", so matching on a bare prefix would count or
// delete another instrument's entries. Scores and levels are removed by separate calls, each
// returning how many entries went.
TEST_F(Tables, AnInstrumentsAndATunesEntriesAreFoundByTheirWholeNumber)
{
    for (const int id : {1, 11, -1})
        highscores::record(testsupport::store(), echoKey(id), 100);
    levelprogress::setLevelsPassed(testsupport::store(), {1, 0, 5, 40, 52}, 2);
    levelprogress::setLevelsPassed(testsupport::store(), {11, 0, 5, 40, 52}, 4);
    EXPECT_EQ(highscores::countForInstrument(testsupport::store(), 1), 1);
    EXPECT_EQ(highscores::removeInstrument(testsupport::store(), 1), 1);
    EXPECT_EQ(highscores::countForInstrument(testsupport::store(), 11), 1);
    EXPECT_EQ(highscores::countForInstrument(testsupport::store(), -1), 1);
    EXPECT_EQ(levelprogress::removeInstrument(testsupport::store(), 1), 1);
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), {11, 0, 5, 40, 52}), 4);

    GameOptions tune;
    tune.melodyTune = "user:3";
    // The key holds the tune only as the number from modeOption(), so the entries of "user:3" have
    // to be found by working out that number again.
    HighScoreKey melody{5, highscores::modeOption(GameMode::Melodies, tune), 1, 20, 0, 0, 0, 0, 0};
    highscores::record(testsupport::store(), melody, 300);
    EXPECT_EQ(highscores::countForMelody(testsupport::store(), "user:3"), 1);
    EXPECT_EQ(highscores::countForMelody(testsupport::store(), "user:4"), 0);
    EXPECT_EQ(highscores::removeMelody(testsupport::store(), "user:3"), 1);
    EXPECT_FALSE(highscores::best(testsupport::store(), melody));
}

// No entry and 0 levels mean the same to a reader. The -4 is written past setLevelsPassed(), to
// show that a negative stored count also reads as 0.
TEST_F(Tables, LevelsPassed)
{
    const LevelProgressKey key{0, 0, 5, 48, 72};
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), key), 0);
    levelprogress::setLevelsPassed(testsupport::store(), key, 3);
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), key), 3);
    levelprogress::setLevelsPassed(testsupport::store(), key, 0);
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), key), 0);
    EXPECT_FALSE(QSettings().contains("StepByStep/" + levelprogress::settingsName(key)))
        << "0 removes the entry";
    QSettings().setValue("StepByStep/" + levelprogress::settingsName(key), -4);
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), key), 0);
}
