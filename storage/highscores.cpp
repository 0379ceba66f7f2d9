/*
 * Turns a game setup or a question scope into a key struct, the struct into an entry name, and
 * reads or writes one integer under that name in the settings store. Whatever is left out of a key
 * is shared: two setups that give the same name compete for the same best score. The counting and
 * removing functions have no list of keys to go by; they match stored names by pattern, so the
 * name formats and the patterns must change together. Writes and removals end in a commit to the
 * store.
 */
#include "storage/highscores.h"

#include "games/modeuse.h"
#include "games/question.h"
#include "games/session.h"
#include "storage/appsettings.h"
#include "storage/settingsstore.h"

#include <QRegularExpression>
#include <QSettings>

#include <functional>

namespace {

constexpr auto kHighScores = "HighScores";
constexpr auto kStepByStep = "StepByStep";
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;
// Bounds a tune's option: the hash modulo this, plus 1, lies between 1 and 1000000.
constexpr std::uint32_t kTuneOptions = 1000000;

// The entries of a group that `keep` accepts; with `remove`, they are removed too.
int sweep(QSettings& store, const char* group, const std::function<bool(const QString&)>& keep,
          bool remove)
{
    store.beginGroup(QLatin1String(group));
    int count = 0;
    // childKeys() hands back a list of its own, so removing entries inside the loop does not
    // disturb the iteration.
    for (const QString& name : store.childKeys()) {
        if (!keep(name))
            continue;
        ++count;
        if (remove)
            store.remove(name);
    }
    store.endGroup();
    // Commits once after the whole sweep, and not at all when nothing was removed.
    if (remove && count > 0)
        settingsstore::commit(store);
    return count;
}

std::function<bool(const QString&)> ofInstrument(const char* pattern, int id)
{
    // The underscore that closes both patterns makes the whole number count: id 3 does not match
    // "_instrument30_". A number too large for an int converts to 0 with ok false, so it cannot
    // pass for instrument 0.
    return [re = QRegularExpression(QLatin1String(pattern)), id](const QString& name) {
        const auto match = re.match(name);
        bool ok = false;
        return match.hasMatch() && match.captured(1).toInt(&ok, 10) == id && ok;
    };
}

constexpr auto kHighScoreInstrument = "_instrument(-?\\d+)_";
// Level names begin with the instrument, so this pattern is anchored at the start; in high-score
// names it stands in the middle.
constexpr auto kLevelInstrument = "^instrument(-?\\d+)_";

// Gives nothing both for a missing entry and for one that does not convert to an int, so callers
// treat the two alike.
std::optional<int> readInt(QSettings& store, const char* group, const QString& name)
{
    const QString key = QLatin1String(group) + QLatin1Char('/') + name;
    if (!store.contains(key))
        return std::nullopt;
    bool ok = false;
    const int value = store.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void writeInt(QSettings& store, const char* group, const QString& name, int value)
{
    store.beginGroup(QLatin1String(group));
    store.setValue(name, value);
    store.endGroup();
    settingsstore::commit(store);
}

} // namespace

namespace highscores {

std::uint32_t tuneHash(const std::string& tuneId)
{
    std::uint32_t h = kFnvOffset;
    // The unsigned char keeps bytes above 127 from being sign-extended before the XOR. The product
    // wraps at 32 bits by design, and stored names depend on the result: "a" hashes to 3826002220,
    // which modeOption() turns into 2221.
    for (const unsigned char c : tuneId) {
        h ^= c;
        h *= kFnvPrime;
    }
    return h;
}

// Packs the options into decimal places, which stay distinct as long as each value fits its place.
// Chords with hidden notes, progression 2, kind 3, up and down and no inversions give 10000 + 2000
// + 300 + 10 = 12310. Changing a formula cuts existing scores off from their setups.
int modeOption(GameMode mode, const GameOptions& o)
{
    switch (mode) {
    case GameMode::RandomNotes:
    case GameMode::StepByStep:
        return 0;
    case GameMode::EarTraining:
        return o.revealAfterWrong;
    case GameMode::Intervals:
        // The added 1 keeps direction 0 with unheard intervals from giving 0, which settingsName()
        // would leave out of the name.
        return 10 * o.intervalDirection + (o.intervalsHeard ? 1 : 0) + 1;
    case GameMode::Scales:
        return 100 * o.scaleChoice + 10 * o.scaleOctaves + (o.scaleUpAndDown ? 1 : 0);
    case GameMode::Chords:
        return (o.chordNotesHidden ? 10000 : 0) + 1000 * o.chordProgression + 100 * o.chordKind +
               (o.chordUpAndDown ? 10 : 0) + (o.chordInversions ? 1 : 0);
    case GameMode::Melodies:
        return static_cast<int>(tuneHash(o.melodyTune) % kTuneOptions) + 1;
    case GameMode::Echo:
        return o.echoStartLength;
    case GameMode::NoteHunt:
        return o.noteHuntWholeInstrument ? 1 : 2;
    case GameMode::KeySignatures:
        return 10 * o.keySignatureTonic + o.keySignatureMaxAccidentals;
    }
    return 0;
}

HighScoreKey keyOf(const AppSettings& setup)
{
    HighScoreKey key;
    key.mode = static_cast<int>(setup.gameMode);
    key.modeOption = modeOption(setup.gameMode, setup.gameOptions);
    key.sessionType = static_cast<int>(setup.sessionType);
    key.sessionOption = Session::scoredOption(setup.sessionType, setup.sessionOptions);
    key.instrument = setup.instrumentId;
    // Fields the mode does not use stay 0, so changing the preset does not split its scores. A
    // mode that asks over the whole instrument still keeps key and scale, but not the box.
    if (gameModeUse(setup.gameMode).preset) {
        key.keySignature = setup.keyFifths;
        key.scale = static_cast<int>(setup.scaleType);
        if (!asksWholeInstrument(setup.gameMode, setup.gameOptions)) {
            key.boxLow = setup.box.fromNote;
            key.boxHigh = setup.box.toNote;
        }
    }
    return key;
}

QString settingsName(const HighScoreKey& k)
{
    QString name = QStringLiteral("mode%1_session%2_option%3_key%4_scale%5_instrument%6_box%7-%8")
                       .arg(k.mode)
                       .arg(k.sessionType)
                       .arg(k.sessionOption)
                       .arg(k.keySignature)
                       .arg(k.scale)
                       .arg(k.instrument)
                       .arg(k.boxLow)
                       .arg(k.boxHigh);
    // With mode 3, session 1, option 20, key -2, scale 0, instrument 5 and box 40-64 the name ends
    // in "_box40-64"; a mode option of 11 adds "_modeoption11". ofMelody() relies on this being
    // the last part.
    if (k.modeOption != 0)
        name += QStringLiteral("_modeoption%1").arg(k.modeOption);
    return name;
}

std::optional<int> best(QSettings& store, const HighScoreKey& key)
{
    return readInt(store, kHighScores, settingsName(key));
}

std::pair<bool, std::optional<int>> record(QSettings& store, const HighScoreKey& key, int score)
{
    const auto previous = best(store, key);
    // A tie is no new best: after 12, another 12 gives {false, 12} and 15 gives {true, 12}. A
    // first score of 5 gives {true, nothing}.
    if (score <= previous.value_or(0))
        return {false, previous};
    writeInt(store, kHighScores, settingsName(key), score);
    return {true, previous};
}

// Uses the same filter as removeInstrument(), so the count is what a removal would take at that
// moment.
int countForInstrument(QSettings& store, int id)
{
    return sweep(store, kHighScores, ofInstrument(kHighScoreInstrument, id), false);
}

int removeInstrument(QSettings& store, int id)
{
    return sweep(store, kHighScores, ofInstrument(kHighScoreInstrument, id), true);
}

namespace {

std::function<bool(const QString&)> ofMelody(const std::string& tuneId)
{
    GameOptions options;
    options.melodyTune = tuneId;
    const QString prefix = QStringLiteral("mode%1_").arg(static_cast<int>(GameMode::Melodies));
    const QString suffix =
        QStringLiteral("_modeoption%1").arg(modeOption(GameMode::Melodies, options));
    // The underscores delimit both numbers: "_modeoption5" does not match a name ending in
    // "_modeoption15". Session, key, scale, instrument and box are ignored, so the tune's scores
    // go in all of them.
    return [prefix, suffix](const QString& name) {
        return name.startsWith(prefix) && name.endsWith(suffix);
    };
}

} // namespace

int countForMelody(QSettings& store, const std::string& tuneId)
{
    return sweep(store, kHighScores, ofMelody(tuneId), false);
}

int removeMelody(QSettings& store, const std::string& tuneId)
{
    return sweep(store, kHighScores, ofMelody(tuneId), true);
}

} // namespace highscores

namespace levelprogress {

LevelProgressKey keyOf(int instrument, const QuestionScope& scope)
{
    // Filled by position, and the fields are all ints: a swapped pair would compile and file
    // levels under the wrong name.
    return {instrument, scope.keySignature, static_cast<int>(scope.scale), scope.lowMidi,
            scope.highMidi};
}

QString settingsName(const LevelProgressKey& k)
{
    return QStringLiteral("instrument%1_key%2_scale%3_box%4-%5")
        .arg(k.instrument)
        .arg(k.keySignature)
        .arg(k.scale)
        .arg(k.boxLow)
        .arg(k.boxHigh);
}

int levelsPassed(QSettings& store, const LevelProgressKey& key)
{
    const auto stored = readInt(store, kStepByStep, settingsName(key));
    // A stored 0 or negative number reads as no levels passed, the same as a missing entry.
    return stored && *stored > 0 ? *stored : 0;
}

void setLevelsPassed(QSettings& store, const LevelProgressKey& key, int levels)
{
    if (levels < 1) {
        store.beginGroup(QLatin1String(kStepByStep));
        store.remove(settingsName(key));
        store.endGroup();
        settingsstore::commit(store);
        return;
    }
    writeInt(store, kStepByStep, settingsName(key), levels);
}

int countForInstrument(QSettings& store, int id)
{
    return sweep(store, kStepByStep, ofInstrument(kLevelInstrument, id), false);
}

// Touches the levels alone; the instrument's high scores need highscores::removeInstrument().
int removeInstrument(QSettings& store, int id)
{
    return sweep(store, kStepByStep, ofInstrument(kLevelInstrument, id), true);
}

} // namespace levelprogress
