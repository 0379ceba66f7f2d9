/*
 * Checks that settings survive being written to an INI file and read back, that an empty store
 * yields the defaults, and that unusable stored values are replaced by usable ones. Each test
 * works on its own temporary Store, so none depends on another. changedEverywhere() serves two of
 * them: as the data to write, and as the old state that a read from an empty store must overwrite.
 */
#include "storage/appsettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder is declared before the settings because members are destroyed in reverse order:
// QSettings may still write pending changes in its destructor, and needs the folder to exist then.
struct Store
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath("pelicorda.ini"), QSettings::IniFormat};
};

// Each value should differ from what the reader gives for a missing key; otherwise a key that is
// never written or never read would still pass the round trip. A field added to AppSettings
// belongs here too.
AppSettings changedEverywhere()
{
    AppSettings s;
    s.audioDeviceName = "USB Mic";
    s.useMidiInput = true;
    s.useHeadphones = true;
    s.midiDeviceName = "Keystation 49";
    s.useGuitarNotation = false;
    s.fretboardView = true;
    s.nameStrings = false;
    s.showScale = true;
    s.showScaleIntervals = false;
    s.gameMode = GameMode::NoteHunt;
    s.sessionType = SessionType::SuddenDeath;
    s.sessionOptions = {35, 5000};
    s.soundEffectVolume = 0.5f;
    s.showQuestionNoteName = false;
    s.showTuningFeedback = false;
    s.keepTonic = false;
    s.midiPlayer.program = 40;
    s.midiPlayer.bank = 8;
    s.midiPlayer.volumeBoost = 30;
    s.midiPlayer.chords = true;
    s.midiPlayer.splitNote = 55;
    s.midiPlayer.chordSevenths = true;
    s.midiPlayer.bpm = 120;
    s.midiPlayer.timeSignature = "6/8";
    s.useXWayland = true;
    s.desktopEntryOffered = true;
    s.showGettingStarted = false;
    s.checkUpdatesAtStartup = false;
    GameOptions& o = s.gameOptions;
    o.revealAfterWrong = 0;
    o.scaleOctaves = 2;
    o.scaleUpAndDown = false;
    o.scaleChoice = 2;
    o.chordKind = 1;
    o.chordInversions = true;
    o.chordUpAndDown = true;
    o.chordProgression = 5;
    o.chordNotesHidden = true;
    o.chordMajorDominant = false;
    o.intervalsHeard = false;
    o.intervalDirection = 2;
    o.echoStartLength = 6;
    o.noteHuntWholeInstrument = false;
    o.keySignatureTonic = 1;
    o.keySignatureMaxAccidentals = 4;
    o.melodyTune = "user:3";
    o.stepTimeLimitMs = 5000;
    return s;
}

} // namespace

TEST(AppSettings, EveryKeyRoundTrips)
{
    Store store;
    const AppSettings written = changedEverywhere();
    writeAppSettings(store.settings, written);
    // QSettings otherwise defers its writes to the event loop or its destructor, and neither comes
    // before the second object opens the path.
    store.settings.sync();

    QSettings reopened(store.dir.filePath("pelicorda.ini"), QSettings::IniFormat);
    AppSettings read;
    readAppSettings(reopened, read);
    EXPECT_EQ(read, written);
}

TEST(AppSettings, AnEmptyStoreGivesTheDefaults)
{
    Store store;
    // Starting from changed values shows that a missing key resets its field instead of leaving
    // the old value in place.
    AppSettings read = changedEverywhere();
    readAppSettings(store.settings, read);
    AppSettings expected;
    expected.showQuestionNoteName = true; // shown unless the user turned it off
    EXPECT_EQ(read, expected);
}

TEST(AppSettings, GarbageAndOutOfRangeValuesAreBroughtBackIntoRange)
{
    Store store;
    struct Row
    {
        const char* key;
        QVariant stored;
    };
    const Row rows[] = {
        {"Echo/StartLength", 12},
        {"KeySignatures/Tonic", 9},
        {"StepByStep/TimeLimitMs", 4000},
        {"KeySignatures/MaxAccidentals", 0},
        {"Scales/Octaves", 5},
        {"Intervals/Direction", -3},
        {"GameMode", 42},
        {"Session/Type", 7},
        {"Chords/Progression", "lots"},
        {"UseMidiInput", "perhaps"},
        {"SoundEffectVolume", "loud"},
        {"Session/SetSize", -5},
        {"MidiPlayer/SplitNote", 500},
        {"audio/deviceName", QString(2'000'000, QLatin1Char('x'))}, // a damaged file
    };
    for (const auto& row : rows)
        store.settings.setValue(row.key, row.stored);

    AppSettings s;
    readAppSettings(store.settings, s);
    EXPECT_EQ(s.gameOptions.echoStartLength, 8);
    EXPECT_EQ(s.gameOptions.keySignatureTonic, 2);
    // 4000 lies between 3000 and 5000, and 5000 is a limit the round trip keeps; the value in
    // between comes back as 3000.
    EXPECT_EQ(s.gameOptions.stepTimeLimitMs, 3000);
    EXPECT_EQ(s.gameOptions.keySignatureMaxAccidentals, 1);
    EXPECT_EQ(s.gameOptions.scaleOctaves, 2);
    EXPECT_EQ(s.gameOptions.intervalDirection, 0);
    EXPECT_EQ(s.gameMode, GameMode::RandomNotes);
    EXPECT_EQ(s.sessionType, SessionType::Endless);
    EXPECT_EQ(s.gameOptions.chordProgression, 0);
    // QVariant::toBool() alone would turn "perhaps" into true, as it does any text but "", "0" and
    // "false", so the reader has to be stricter than that.
    EXPECT_FALSE(s.useMidiInput);
    EXPECT_EQ(s.soundEffectVolume, 1.0f);
    EXPECT_EQ(s.sessionOptions.setSize, 5) << "the smallest set the controls offer";
    EXPECT_EQ(s.midiPlayer.splitNote, 127);
    EXPECT_EQ(s.audioDeviceName, "") << "a text longer than any device name keeps the default";

    // The first pass went over the upper limits (12 became 8, 5 became 2); these two go under the
    // lower ones, into an s that still holds the earlier results.
    store.settings.setValue("Echo/StartLength", 1);
    store.settings.setValue("Scales/Octaves", 0);
    readAppSettings(store.settings, s);
    EXPECT_EQ(s.gameOptions.echoStartLength, 2);
    EXPECT_EQ(s.gameOptions.scaleOctaves, 1);
}
