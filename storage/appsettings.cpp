/*
 * Copies the program's settings between an AppSettings and a QSettings store, under one shared set
 * of keys. Reading does the checking: a missing or unreadable value falls back to a default, and
 * most numbers are brought into the range the program expects. Writing stores the fields as they
 * stand, so a value out of range is only corrected when it is next read. A new setting needs a
 * key, a line in readAppSettings and a line in writeAppSettings.
 */
#include "storage/appsettings.h"

#include "games/timingjudge.h"

#include <QDebug>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <array>

namespace {

// The store's keys, named once so reading and writing cannot drift apart.
namespace key {
// These texts are what users' stores already contain. Changing one makes the old value
// unreachable, and the setting goes back to its default.
constexpr auto audioDevice = "audio/deviceName";
constexpr auto midiDevice = "midi/deviceName";
constexpr auto useMidiInput = "UseMidiInput";
constexpr auto useHeadphones = "audio/Headphones";
constexpr auto soundEffectVolume = "SoundEffectVolume";
constexpr auto useGuitarNotation = "UseGuitarNotation";
constexpr auto fretboardView = "Guitar/FretboardView";
constexpr auto nameStrings = "Guitar/NameStrings";
constexpr auto showScale = "ShowScale";
constexpr auto showScaleIntervals = "ShowScaleIntervals";
constexpr auto showQuestionNoteName = "ShowQuestionNoteName";
constexpr auto showTuningFeedback = "ShowTuningFeedback";
constexpr auto keepTonic = "Scale/KeepTonic";
constexpr auto midiVolumeBoost = "MidiPlayer/VolumeBoost";
constexpr auto midiProgram = "MidiPlayer/Instrument";
constexpr auto midiBank = "MidiPlayer/Bank";
constexpr auto midiChords = "MidiPlayer/Chords";
constexpr auto midiSplitNote = "MidiPlayer/SplitNote";
constexpr auto midiChordSevenths = "MidiPlayer/ChordSevenths";
constexpr auto midiBpm = "MidiPlayer/MetronomeBpm";
constexpr auto midiTimeSignature = "MidiPlayer/TimeSignature";
constexpr auto useXWayland = "UseXWayland";
constexpr auto desktopEntryOffered = "DesktopEntryOffered";
constexpr auto showGettingStarted = "ShowGettingStarted";
constexpr auto checkUpdates = "Updates/CheckAtStartup";
// Read but not written by writeAppSettings, so a value placed in the store stays as it is when the
// settings are saved.
constexpr auto updateServer = "Updates/Server";
// Stored as the enumerator's number, as is Session/Type: reordering either enum would change the
// meaning of values already stored.
constexpr auto gameMode = "GameMode";
constexpr auto revealAfterWrong = "EarTraining/RevealAfterWrong";
constexpr auto echoStartLength = "Echo/StartLength";
constexpr auto inTime = "InTime/On";
constexpr auto timingTolerance = "InTime/Tolerance";
constexpr auto metronomeWhilePlaying = "InTime/Metronome";
constexpr auto tuneTempos = "InTime/Tempos"; // a group: one key per tune
constexpr auto stepTimeLimit = "StepByStep/TimeLimitMs";
constexpr auto noteHuntWhole = "NoteHunt/WholeInstrument";
constexpr auto noteHuntWeakSpots = "NoteHunt/WeakSpots";
constexpr auto randomNotesWeakSpots = "RandomNotes/WeakSpots";
constexpr auto intervalsWeakSpots = "Intervals/WeakSpots";
constexpr auto keyTonic = "KeySignatures/Tonic";
constexpr auto keyMaxAccidentals = "KeySignatures/MaxAccidentals";
constexpr auto scaleOctaves = "Scales/Octaves";
constexpr auto scaleUpAndDown = "Scales/UpAndDown";
constexpr auto scaleChoice = "Scales/Choice";
constexpr auto intervalsHeard = "Intervals/Heard";
constexpr auto intervalDirection = "Intervals/Direction";
constexpr auto melodyTune = "Melodies/Tune";
constexpr auto chordKind = "Chords/Kind";
constexpr auto chordInversions = "Chords/Inversions";
constexpr auto chordUpAndDown = "Chords/UpAndDown";
constexpr auto chordProgression = "Chords/Progression";
constexpr auto chordNotesHidden = "Chords/NotesHidden";
constexpr auto chordMajorDominant = "Chords/MajorDominant";
constexpr auto sessionType = "Session/Type";
constexpr auto sessionSetSize = "Session/SetSize";
constexpr auto sessionTimeLimit = "Session/TimeLimitMs";
} // namespace key

// Device names, tune ids and time signatures are short; a longer stored text is damage, and
// would be logged and compared at every start.
constexpr qsizetype kMaxStoredTextLength = 1024;

// A value that does not read as a number keeps the default rather than becoming 0.
int readInt(const QSettings& store, const char* name, int fallback)
{
    bool ok = false;
    // A missing key gives an invalid QVariant, which fails to convert just as text such as "abc"
    // or "80.5" does, so all of these end in the fallback.
    const int value = store.value(QString::fromLatin1(name)).toInt(&ok);
    return ok ? value : fallback;
}

int readClamped(const QSettings& store, const char* name, int fallback, int low, int high)
{
    // A number out of range moves to the nearest end, while something that is no number takes the
    // fallback. For the tempo, with fallback 80 and range 20 to 300, a stored 500 gives 300 and
    // "fast" gives 80. The fallback is clamped too, and low must not exceed high.
    return std::clamp(readInt(store, name, fallback), low, high);
}

bool readBool(const QSettings& store, const char* name, bool fallback)
{
    // Compared as text because QVariant::toBool takes nearly every non-empty string for true. Here
    // " TRUE " and 1 are true, false and 0 are false, and a damaged value such as "maybe" keeps
    // the fallback.
    const QVariant value = store.value(QString::fromLatin1(name));
    if (!value.isValid())
        return fallback;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

std::string readString(const QSettings& store, const char* name, const std::string& fallback)
{
    const QVariant value = store.value(QString::fromLatin1(name));
    // Only a missing key gives the fallback: an empty text that was stored is returned as empty.
    if (!value.isValid())
        return fallback;
    const QString text = value.toString();
    // A text of exactly 1024 characters still passes. The warning gives the key and the length but
    // not the text, which keeps the log short.
    if (text.size() > kMaxStoredTextLength) {
        qWarning().noquote() << "Settings:" << name << "is" << text.size()
                             << "characters long, so the default is used";
        return fallback;
    }
    return text.toStdString();
}

// Takes the bool, int and float settings, which convert to QVariant by themselves.
void write(QSettings& store, const char* name, const QVariant& value)
{
    store.setValue(QString::fromLatin1(name), value);
}

// QVariant has no conversion from std::string, so text goes through QString, as UTF-8; readString
// turns it back the same way.
void write(QSettings& store, const char* name, const std::string& value)
{
    store.setValue(QString::fromLatin1(name), QString::fromStdString(value));
}

} // namespace

music::Box defaultBox()
{
    // MIDI notes 48 to 72, two octaves, with middle C (60) in the center.
    return music::Box{"C3 to C5", 48, 72, true};
}

void readAppSettings(const QSettings& store, AppSettings& s)
{
    // Fallbacks come from a fresh object, not from s, so what s held before does not survive: a
    // missing key resets its field. Fields of s that have no line here are left alone.
    const AppSettings defaults;
    s.audioDeviceName = readString(store, key::audioDevice, defaults.audioDeviceName);
    s.midiDeviceName = readString(store, key::midiDevice, defaults.midiDeviceName);
    s.useMidiInput = readBool(store, key::useMidiInput, defaults.useMidiInput);
    s.useHeadphones = readBool(store, key::useHeadphones, defaults.useHeadphones);
    bool ok = false;
    // Read here directly because readInt would refuse "0.5". A stored 1.7 becomes 1 and -0.2
    // becomes 0; text that is no number keeps the default.
    const float volume = store.value(QString::fromLatin1(key::soundEffectVolume)).toFloat(&ok);
    s.soundEffectVolume = ok ? std::clamp(volume, 0.0f, 1.0f) : defaults.soundEffectVolume;
    s.useGuitarNotation = readBool(store, key::useGuitarNotation, defaults.useGuitarNotation);
    s.fretboardView = readBool(store, key::fretboardView, defaults.fretboardView);
    s.nameStrings = readBool(store, key::nameStrings, defaults.nameStrings);
    s.showScale = readBool(store, key::showScale, defaults.showScale);
    s.showScaleIntervals = readBool(store, key::showScaleIntervals, defaults.showScaleIntervals);
    s.showQuestionNoteName = readBool(store, key::showQuestionNoteName, true);
    s.showTuningFeedback = readBool(store, key::showTuningFeedback, defaults.showTuningFeedback);
    s.keepTonic = readBool(store, key::keepTonic, defaults.keepTonic);
    // From here on several fallbacks are numbers written in the call (0 here, 60 for the split
    // note, 80 for the tempo). Changing the default in the struct does not change what an empty
    // store gives for them.
    s.midiPlayer.volumeBoost = readClamped(store, key::midiVolumeBoost, 0, 0, 100);
    // 0 to 127 is the range of a MIDI program number; the split note below has the same limits
    // because it is a MIDI note number.
    s.midiPlayer.program = readClamped(store, key::midiProgram, 0, 0, 127);
    s.midiPlayer.bank = readClamped(store, key::midiBank, 0, 0, 16383);
    s.midiPlayer.chords = readBool(store, key::midiChords, defaults.midiPlayer.chords);
    s.midiPlayer.splitNote = readClamped(store, key::midiSplitNote, 60, 0, 127);
    s.midiPlayer.chordSevenths =
        readBool(store, key::midiChordSevenths, defaults.midiPlayer.chordSevenths);
    s.midiPlayer.bpm = readClamped(store, key::midiBpm, 80, 20, 300);
    s.midiPlayer.timeSignature =
        readString(store, key::midiTimeSignature, defaults.midiPlayer.timeSignature);
    s.useXWayland = readBool(store, key::useXWayland, defaults.useXWayland);
    s.desktopEntryOffered = readBool(store, key::desktopEntryOffered, defaults.desktopEntryOffered);
    s.showGettingStarted = readBool(store, key::showGettingStarted, defaults.showGettingStarted);
    s.checkUpdatesAtStartup = readBool(store, key::checkUpdates, defaults.checkUpdatesAtStartup);
    s.updateServer = readString(store, key::updateServer, defaults.updateServer);
    // No range is checked on this line: the stored number goes to gameModeFromStored as it is, or
    // as 0 when it is missing or unreadable.
    s.gameMode = gameModeFromStored(readInt(store, key::gameMode, 0));

    GameOptions& o = s.gameOptions;
    const GameOptions d;
    // Only a lower limit: -3 becomes 0, while a large number is kept.
    o.revealAfterWrong = std::max(0, readInt(store, key::revealAfterWrong, d.revealAfterWrong));
    o.echoStartLength = readClamped(store, key::echoStartLength, d.echoStartLength, 2, 8);
    o.inTime = readBool(store, key::inTime, d.inTime);
    o.timingTolerance = readClamped(store, key::timingTolerance, d.timingTolerance, 0, 2);
    o.metronomeWhilePlaying = readBool(store, key::metronomeWhilePlaying, d.metronomeWhilePlaying);
    // Emptied first, so a tune with no key in the store does not keep a tempo from an earlier
    // read.
    s.tuneTempos.clear();
    // The slash belongs to the prefix: it keeps out a key that merely begins with the same
    // letters, and leaves the bare tune id after the cut. "InTime/Tempos/abc" gives the tune
    // "abc", and an id that contains a slash itself stays whole, since allKeys lists keys at every
    // depth.
    const QString tempos = QLatin1String(key::tuneTempos) + QLatin1Char('/');
    for (const QString& name : store.allKeys())
        if (name.startsWith(tempos))
            s.tuneTempos[name.mid(tempos.size()).toStdString()] = std::clamp(
                store.value(name).toInt(), timing::kLeastTempoPercent, timing::kMostTempoPercent);
    // Must be one of the limits in kStepTimeLimitsMs. A number between two of them is not moved to
    // the nearest one but replaced by the default.
    const int limit = readInt(store, key::stepTimeLimit, d.stepTimeLimitMs);
    o.stepTimeLimitMs = std::find(kStepTimeLimitsMs.begin(), kStepTimeLimitsMs.end(), limit) !=
                                kStepTimeLimitsMs.end()
                            ? limit
                            : d.stepTimeLimitMs;
    o.noteHuntWholeInstrument = readBool(store, key::noteHuntWhole, d.noteHuntWholeInstrument);
    o.noteHuntWeakSpots = readBool(store, key::noteHuntWeakSpots, d.noteHuntWeakSpots);
    o.randomNotesWeakSpots = readBool(store, key::randomNotesWeakSpots, d.randomNotesWeakSpots);
    o.intervalsWeakSpots = readBool(store, key::intervalsWeakSpots, d.intervalsWeakSpots);
    o.keySignatureTonic = readClamped(store, key::keyTonic, d.keySignatureTonic, 0, 2);
    o.keySignatureMaxAccidentals =
        readClamped(store, key::keyMaxAccidentals, d.keySignatureMaxAccidentals, 1, 7);
    // Anything below 2 means one octave and everything else two, so 0 gives 1 and 5 gives 2.
    o.scaleOctaves = readInt(store, key::scaleOctaves, d.scaleOctaves) < 2 ? 1 : 2;
    o.scaleUpAndDown = readBool(store, key::scaleUpAndDown, d.scaleUpAndDown);
    o.scaleChoice = readClamped(store, key::scaleChoice, d.scaleChoice, 0, 2);
    o.intervalsHeard = readBool(store, key::intervalsHeard, d.intervalsHeard);
    o.intervalDirection = readClamped(store, key::intervalDirection, d.intervalDirection, 0, 2);
    o.melodyTune = readString(store, key::melodyTune, d.melodyTune);
    o.chordKind = readClamped(store, key::chordKind, d.chordKind, 0, 2);
    o.chordInversions = readBool(store, key::chordInversions, d.chordInversions);
    o.chordUpAndDown = readBool(store, key::chordUpAndDown, d.chordUpAndDown);
    // Eight choices, 0 to 7: a stored 9 becomes 7, the last one, not the default. If a choice is
    // added, this limit must grow with it, or the new one is lost at the next read.
    o.chordProgression = readClamped(store, key::chordProgression, d.chordProgression, 0, 7);
    o.chordNotesHidden = readBool(store, key::chordNotesHidden, d.chordNotesHidden);
    o.chordMajorDominant = readBool(store, key::chordMajorDominant, d.chordMajorDominant);

    const int type = readInt(store, key::sessionType, 0);
    // The range is tested before the cast, because casting any other number would give a
    // SessionType that matches none of its enumerators. A stored 3 or -1 therefore starts an
    // endless session.
    s.sessionType = type >= 0 && type <= 2 ? static_cast<SessionType>(type) : SessionType::Endless;
    // The limits are the shared constants for set size, so changing those also changes which
    // stored sizes are accepted here.
    s.sessionOptions.setSize =
        readClamped(store, key::sessionSetSize, 20, kMinSetSize, kMaxSetSize);
    s.sessionOptions.timeLimitMs =
        readClamped(store, key::sessionTimeLimit, 3000, kMinTimeLimitMs, kMaxTimeLimitMs);
}

// Writes every setting each time, changed or not, so defaults also end up in the store. From then
// on, a new default in the code no longer reaches a user whose settings have been saved.
void writeAppSettings(QSettings& store, const AppSettings& s)
{
    write(store, key::audioDevice, s.audioDeviceName);
    write(store, key::midiDevice, s.midiDeviceName);
    write(store, key::useMidiInput, s.useMidiInput);
    write(store, key::useHeadphones, s.useHeadphones);
    write(store, key::useGuitarNotation, s.useGuitarNotation);
    write(store, key::fretboardView, s.fretboardView);
    write(store, key::nameStrings, s.nameStrings);
    write(store, key::showScale, s.showScale);
    write(store, key::showScaleIntervals, s.showScaleIntervals);
    write(store, key::soundEffectVolume, s.soundEffectVolume);
    write(store, key::showQuestionNoteName, s.showQuestionNoteName);
    write(store, key::showTuningFeedback, s.showTuningFeedback);
    write(store, key::keepTonic, s.keepTonic);
    write(store, key::midiVolumeBoost, s.midiPlayer.volumeBoost);
    write(store, key::midiProgram, s.midiPlayer.program);
    write(store, key::midiBank, s.midiPlayer.bank);
    write(store, key::midiChords, s.midiPlayer.chords);
    write(store, key::midiSplitNote, s.midiPlayer.splitNote);
    write(store, key::midiChordSevenths, s.midiPlayer.chordSevenths);
    write(store, key::midiBpm, s.midiPlayer.bpm);
    write(store, key::midiTimeSignature, s.midiPlayer.timeSignature);
    write(store, key::useXWayland, s.useXWayland);
    write(store, key::desktopEntryOffered, s.desktopEntryOffered);
    write(store, key::showGettingStarted, s.showGettingStarted);
    write(store, key::checkUpdates, s.checkUpdatesAtStartup);
    write(store, key::gameMode, static_cast<int>(s.gameMode));
    write(store, key::sessionType, static_cast<int>(s.sessionType));
    write(store, key::sessionSetSize, s.sessionOptions.setSize);
    write(store, key::sessionTimeLimit, s.sessionOptions.timeLimitMs);

    const GameOptions& o = s.gameOptions;
    write(store, key::revealAfterWrong, o.revealAfterWrong);
    write(store, key::echoStartLength, o.echoStartLength);
    write(store, key::inTime, o.inTime);
    write(store, key::timingTolerance, o.timingTolerance);
    write(store, key::metronomeWhilePlaying, o.metronomeWhilePlaying);
    // Removing the group's key removes every key below it. Without this, a tune taken out of
    // tuneTempos would keep its old key and come back at the next read. The loop then stores the
    // current tunes again, under names built with the same prefix that readAppSettings looks for.
    store.remove(QLatin1String(key::tuneTempos));
    for (const auto& [tune, percent] : s.tuneTempos)
        store.setValue(QLatin1String(key::tuneTempos) + QLatin1Char('/') +
                           QString::fromStdString(tune),
                       percent);
    // Stored unchecked: a limit missing from kStepTimeLimitsMs would be written, but read back as
    // the default.
    write(store, key::stepTimeLimit, o.stepTimeLimitMs);
    write(store, key::noteHuntWhole, o.noteHuntWholeInstrument);
    write(store, key::noteHuntWeakSpots, o.noteHuntWeakSpots);
    write(store, key::randomNotesWeakSpots, o.randomNotesWeakSpots);
    write(store, key::intervalsWeakSpots, o.intervalsWeakSpots);
    write(store, key::keyTonic, o.keySignatureTonic);
    write(store, key::keyMaxAccidentals, o.keySignatureMaxAccidentals);
    write(store, key::scaleOctaves, o.scaleOctaves);
    write(store, key::scaleUpAndDown, o.scaleUpAndDown);
    write(store, key::scaleChoice, o.scaleChoice);
    write(store, key::intervalsHeard, o.intervalsHeard);
    write(store, key::intervalDirection, o.intervalDirection);
    write(store, key::melodyTune, o.melodyTune);
    write(store, key::chordKind, o.chordKind);
    write(store, key::chordInversions, o.chordInversions);
    write(store, key::chordUpAndDown, o.chordUpAndDown);
    write(store, key::chordProgression, o.chordProgression);
    write(store, key::chordNotesHidden, o.chordNotesHidden);
    write(store, key::chordMajorDominant, o.chordMajorDominant);
}
