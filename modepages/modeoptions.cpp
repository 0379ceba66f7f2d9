/*
 * Describes the options row of each game mode as a list of OptionControl values, with no widgets
 * involved. The small helpers at the top fill in one control of each kind, the functions below
 * them put a mode's controls in display order, and optionControlsOf picks the list for a mode. An
 * option is tied to its control by a pair of plain function pointers, so the lambdas can't capture
 * anything: they work only on the GameOptions passed in. A control that leaves `effect` alone gets
 * OptionEffect::NewGame, so editing it starts the game again.
 */
#include "modepages/modeoptions.h"

#include "games/timingjudge.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Looks the text up in the "MainWindow" translation context, so translations of these strings have
// to be filed under that name. Text with no translation comes back as it is.
QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

using Kind = OptionControl::Kind;

// Relies on Kind::Label being the default kind. With no `read`, the page leaves it out when it
// shows the options.
OptionControl label(const char* text)
{
    OptionControl c;
    c.text = tr(text);
    return c;
}

// Has no object name, unlike the other buttons; callers vary only the tool tip.
OptionControl replay(const char* toolTip)
{
    OptionControl c;
    c.kind = Kind::Button;
    c.text = tr("Replay");
    c.toolTip = tr(toolTip);
    c.command = PageCommand::Replay;
    return c;
}

// `read` must give 0 or 1 and `write` receives 0 or 1, whatever the type of the option behind it.
OptionControl toggle(const char* name, const char* text, const char* toolTip,
                     int (*read)(const GameOptions&), void (*write)(GameOptions&, int))
{
    OptionControl c;
    c.kind = Kind::Switch;
    c.name = name;
    c.text = tr(text);
    c.toolTip = tr(toolTip);
    c.read = read;
    c.write = write;
    return c;
}

// The text and tool tip are shared by the modes that offer this, while each passes its own
// accessors, so the setting is kept apart for each mode.
OptionControl weakSpots(const char* name, int (*read)(const GameOptions&),
                        void (*write)(GameOptions&, int))
{
    return toggle(name, "Weak spots",
                  "Ask more often what you have recently got wrong or answered slowly; "
                  "everything still comes up now and then",
                  read, write);
}

// `items` must come already translated, as only the tool tip goes through tr here. Their order is
// a contract with `read` and `write`, which deal in the index: adding or moving an item means
// changing both accessors, or whatever interprets the stored index.
OptionControl choice(const char* name, QStringList items, const char* toolTip,
                     int (*read)(const GameOptions&), void (*write)(GameOptions&, int))
{
    OptionControl c;
    c.kind = Kind::Choice;
    c.name = name;
    c.items = std::move(items);
    c.toolTip = tr(toolTip);
    c.read = read;
    c.write = write;
    return c;
}

// Both bounds can be chosen. The suffix follows the digits directly, so it needs its own leading
// space, as in " wrong".
OptionControl number(const char* name, int low, int high, const char* suffix, const char* toolTip,
                     int (*read)(const GameOptions&), void (*write)(GameOptions&, int))
{
    OptionControl c;
    c.kind = Kind::Number;
    c.name = name;
    c.low = low;
    c.high = high;
    c.suffix = tr(suffix);
    c.toolTip = tr(toolTip);
    c.read = read;
    c.write = write;
    return c;
}

// Buttons carry a command in place of accessors; clicking one changes no option by itself.
OptionControl button(const char* name, const char* text, const char* toolTip, PageCommand command)
{
    OptionControl c;
    c.kind = Kind::Button;
    c.name = name;
    c.text = tr(text);
    c.toolTip = tr(toolTip);
    c.command = command;
    return c;
}

std::vector<OptionControl> earTraining()
{
    auto reveal = number(
        "spnRevealAfter", 0, 10, " wrong",
        "Show the note on the staff after this many wrong answers. It's always "
        "shown once you play it correctly.",
        [](const GameOptions& o) { return o.revealAfterWrong; },
        [](GameOptions& o, int v) { o.revealAfterWrong = v; });
    // A spin box shows its special text in place of its lowest value, so 0 reads "right answer"
    // rather than "0 wrong". This works only while the lower bound is 0.
    reveal.specialValue = tr("right answer");
    // Changing when the note is revealed keeps the question being worked on instead of starting a
    // new game.
    reveal.effect = OptionEffect::SameQuestion;
    return {replay("Play the question note again"), label("Reveal note after:"), reveal};
}

std::vector<OptionControl> intervals()
{
    auto again = replay("Play the interval again");
    // A named interval has nothing to replay, so the button is greyed out for it. The page tests
    // this again when the prompt choice is edited, so the button follows at once.
    again.enabled = [](const GameOptions& o) { return o.intervalsHeard; };
    // "Heard" is index 0 but stored as true, so both accessors turn the value round: index 1
    // writes false, and false reads back as 1. Direction is stored as the bare index.
    return {label("Interval:"),
            choice(
                "cboIntervalPrompt", {tr("Heard"), tr("Named")},
                "Heard: both notes are played and you find the second one by ear. Named: the "
                "interval is named and you work out the note.",
                [](const GameOptions& o) { return o.intervalsHeard ? 0 : 1; },
                [](GameOptions& o, int i) { o.intervalsHeard = i == 0; }),
            label("Direction:"),
            choice(
                "cboIntervalDirection", {tr("Up"), tr("Down"), tr("Up or down")},
                "Whether the second note is above the first, below it, or either",
                [](const GameOptions& o) { return o.intervalDirection; },
                [](GameOptions& o, int i) { o.intervalDirection = i; }),
            again,
            weakSpots(
                "chkIntervalWeakSpots",
                [](const GameOptions& o) { return int(o.intervalsWeakSpots); },
                [](GameOptions& o, int on) { o.intervalsWeakSpots = on != 0; })};
}

std::vector<OptionControl> scales()
{
    // The octave choice is off by one from its option: index 0 stands for 1 octave and index 1 for
    // 2. "Up and down" comes first, so true reads as index 0. The last choice stores its index
    // unchanged, so the order of its three items is part of the stored value.
    return {
        label("Octaves:"),
        choice(
            "cboScaleOctaves", {QStringLiteral("1"), QStringLiteral("2")},
            "How far up from the lowest root in the box",
            [](const GameOptions& o) { return o.scaleOctaves - 1; },
            [](GameOptions& o, int i) { o.scaleOctaves = i + 1; }),
        label("Direction:"),
        choice(
            "cboScaleDirection", {tr("Up and down"), tr("Up")},
            "Whether to come back down the scale",
            [](const GameOptions& o) { return o.scaleUpAndDown ? 0 : 1; },
            [](GameOptions& o, int i) { o.scaleUpAndDown = i == 0; }),
        choice(
            "cboScaleChoice",
            {tr("Selected scale"), tr("Random, same tonic (root note)"), tr("Random, same key")},
            "The selected scale, or a random one each time: on the same tonic (root note), "
            "in its own key signature (G major, G Dorian, G harmonic minor), or in the same "
            "key signature, so the tonic moves (G major, A Dorian, E harmonic minor)",
            [](const GameOptions& o) { return o.scaleChoice; },
            [](GameOptions& o, int i) { o.scaleChoice = i; })};
}

std::vector<OptionControl> chords()
{
    // Built ahead of the list but placed last in the row.
    const OptionControl hidden = toggle(
        "chkChordNotesHidden", "Hide notes",
        "Show only each chord's lowest note, and work out the rest from its name",
        [](const GameOptions& o) { return int(o.chordNotesHidden); },
        [](GameOptions& o, int on) { o.chordNotesHidden = on != 0; });
    // The two yes/no choices here run opposite ways: inversions are on at index 1, but coming back
    // down is on at index 0. Check the pair of lambdas when reordering items. The Roman numeral
    // progressions skip tr and look the same in every language; their position in the list is what
    // chordProgression holds.
    return {
        choice(
            "cboChordKind", {tr("Triads"), tr("Sevenths"), tr("Triads & sevenths")},
            "Triads (three notes), seventh chords (four), or either at random. In a minor "
            "key, whether V is major or minor is set in Settings, on the Miscellaneous tab.",
            [](const GameOptions& o) { return o.chordKind; },
            [](GameOptions& o, int i) { o.chordKind = i; }),
        choice(
            "cboChordInversions", {tr("Root position"), tr("Any inversion")},
            "Root position only, or any inversion, e.g. C/E: E G C",
            [](const GameOptions& o) { return o.chordInversions ? 1 : 0; },
            [](GameOptions& o, int i) { o.chordInversions = i == 1; }),
        choice(
            "cboChordDirection", {tr("Up and down"), tr("Up")},
            "Whether to come back down the chord, e.g. C E G E C",
            [](const GameOptions& o) { return o.chordUpAndDown ? 0 : 1; },
            [](GameOptions& o, int i) { o.chordUpAndDown = i == 0; }),
        choice(
            "cboChordProgression",
            {tr("Single chords"), tr("Random progression"),
             QStringLiteral("I\u2013IV\u2013V\u2013I"), QStringLiteral("ii\u2013V\u2013I"),
             QStringLiteral("I\u2013vi\u2013IV\u2013V"), QStringLiteral("I\u2013V\u2013vi\u2013IV"),
             QStringLiteral("I\u2013vi\u2013ii\u2013V"),
             QStringLiteral("vi\u2013ii\u2013V\u2013I")},
            "Single chords, or a progression of them, each close to the one before",
            [](const GameOptions& o) { return o.chordProgression; },
            [](GameOptions& o, int i) { o.chordProgression = i; }),
        hidden};
}

// Playing in time, for the modes that ask a tune or a phrase: the switch, the tolerance, the
// tempo and the metronome while playing.
std::vector<OptionControl> inTime()
{
    // rhythm() removes this switch by its position, so it has to stay first in the returned list.
    const OptionControl on = toggle(
        "chkInTime", "In time",
        "Count in a bar of clicks, then judge each note's timing as well as its name",
        [](const GameOptions& o) { return int(o.inTime); },
        [](GameOptions& o, int v) { o.inTime = v != 0; });
    // The option holds the index 0, 1 or 2, not milliseconds; the tool tip names the times in the
    // same order as the items.
    OptionControl tolerance = choice(
        "cboTimingTolerance", {tr("Strict"), tr("Normal"), tr("Relaxed")},
        "How early or late a note may be and still be in time: 40, 80 or 120 ms",
        [](const GameOptions& o) { return o.timingTolerance; },
        [](GameOptions& o, int i) { o.timingTolerance = i; });
    // Judging can change from the next note on, so neither the question nor the game is disturbed.
    tolerance.effect = OptionEffect::Quietly;
    // The bounds come from the timing code, so the spin box can't offer a tempo outside the limits
    // set there.
    OptionControl tempo = number(
        "spnTempo", timing::kLeastTempoPercent, timing::kMostTempoPercent, " %",
        "The tempo to play at, in percent of the written one; each tune keeps its own",
        [](const GameOptions& o) { return o.tempoPercent; },
        [](GameOptions& o, int v) { o.tempoPercent = v; });
    // A new tempo shows the same question again, so a player can slow down a hard tune without
    // losing it.
    tempo.effect = OptionEffect::SameQuestion;
    OptionControl metronome = toggle(
        "chkMetronome", "Metronome", "Keep the clicks going while you play",
        [](const GameOptions& o) { return int(o.metronomeWhilePlaying); },
        [](GameOptions& o, int v) { o.metronomeWhilePlaying = v != 0; });
    // As with the tempo, switching the clicks on or off keeps the question.
    metronome.effect = OptionEffect::SameQuestion;
    return {on, tolerance, label("Tempo:"), tempo, metronome};
}

// Rhythm is always played in time: its row has the rest of the in-time controls.
std::vector<OptionControl> rhythm()
{
    std::vector<OptionControl> controls = inTime();
    // Drops the first element, whichever it is: a control put ahead of the switch in inTime()
    // would vanish here and the switch would appear in the rhythm row.
    controls.erase(controls.begin()); // the switch
    return controls;
}

// Takes the mode's own controls by value and puts the in-time ones after them, so those end the
// row in each mode that uses this.
std::vector<OptionControl> withInTime(std::vector<OptionControl> controls)
{
    // The temporary list lives until the loop ends, so its elements can be moved out instead of
    // copied.
    for (OptionControl& c : inTime())
        controls.push_back(std::move(c));
    return controls;
}

std::vector<OptionControl> melodies()
{
    // Filled in by hand because the tune chooser has no accessors: the page reports its choice by
    // tune id through tuneChosen, not as an option edit.
    OptionControl tune;
    tune.kind = Kind::TuneChoice;
    tune.name = "cboMelodyTune";
    // Stands in until setTunes replaces the items. It carries no id, and so reads as the empty id
    // that means Random.
    tune.items = {tr("Random")};
    tune.toolTip = tr("The tune to play, or Random for a different one each time");
    // A floor in pixels; the page widens the box further when the tune shown needs it.
    tune.leastWidth = 220;
    return withInTime({label("Tune:"), tune,
                       button("cmdMelodies", "Melodies...",
                              "Hear the tunes, add your own, or copy one into another key",
                              PageCommand::Melodies)});
}

std::vector<OptionControl> echo()
{
    // The phrase starts at 2 to 8 notes. Editing this has the default effect, so the game restarts
    // with the new length.
    return withInTime(
        {replay("Play the phrase again"), label("Start with:"),
         number(
             "spnEchoStart", 2, 8, " notes",
             "How many notes the first phrase has. Each one you play back adds a note to "
             "the next.",
             [](const GameOptions& o) { return o.echoStartLength; },
             [](GameOptions& o, int v) { o.echoStartLength = v; })});
}

std::vector<OptionControl> noteHunt()
{
    // Here too the first item is the true one: "Whole instrument" is index 0 and "Box" index 1,
    // which writes false.
    return {label("Range:"),
            choice(
                "cboNoteHuntRange", {tr("Whole instrument"), tr("Box")},
                "Find the note in every octave of the instrument, from its lowest open string "
                "to the top, or only in the box",
                [](const GameOptions& o) { return o.noteHuntWholeInstrument ? 0 : 1; },
                [](GameOptions& o, int i) { o.noteHuntWholeInstrument = i == 0; }),
            weakSpots(
                "chkHuntWeakSpots", [](const GameOptions& o) { return int(o.noteHuntWeakSpots); },
                [](GameOptions& o, int on) { o.noteHuntWeakSpots = on != 0; })};
}

std::vector<OptionControl> keySignatures()
{
    // The tonic choice keeps its index as it is. The accidentals run from 1 to 7, so C major alone
    // can't be asked for as a limit of 0.
    return {label("Ask for:"),
            choice(
                "cboKeyTonic", {tr("Major"), tr("Minor"), tr("Major or minor")},
                "Play the tonic (root note) of the key signature's major key, its relative "
                "minor, or either (the question says which)",
                [](const GameOptions& o) { return o.keySignatureTonic; },
                [](GameOptions& o, int i) { o.keySignatureTonic = i; }),
            label("Up to:"),
            number(
                "spnKeyAccidentals", 1, 7, " sharps/flats",
                "The most sharps or flats a key signature may have",
                [](const GameOptions& o) { return o.keySignatureMaxAccidentals; },
                [](GameOptions& o, int v) { o.keySignatureMaxAccidentals = v; })};
}

std::vector<OptionControl> stepByStep()
{
    // The three items must match the first three entries of kStepTimeLimitsMs in number and order,
    // since only the index links them.
    auto time = choice(
        "cboStepTime", {tr("2 seconds"), tr("3 seconds"), tr("5 seconds")},
        "A note counts towards the next level when it's played right first time, within this "
        "time",
        [](const GameOptions& o) {
            // Turns the stored time back into its index: the distance from the start of the table
            // to the matching entry, so the second entry gives 1.
            return static_cast<int>(
                std::find(kStepTimeLimitsMs.begin(), kStepTimeLimitsMs.end(), o.stepTimeLimitMs) -
                kStepTimeLimitsMs.begin());
        },
        [](GameOptions& o, int i) {
            // The clamp keeps the lookup inside the three offered entries: -1, a combo box's index
            // for no selection, becomes 0, and anything above 2 becomes 2.
            o.stepTimeLimitMs = kStepTimeLimitsMs[static_cast<std::size_t>(std::clamp(i, 0, 2))];
        });
    // A new limit applies from the next note on; the default effect would restart the game.
    time.effect = OptionEffect::Quietly;
    return {label("Play each note within:"), time,
            button("cmdStepRestart", "Restart",
                   "Start again from the first level, for this key, scale and box",
                   PageCommand::Restart)};
}

} // namespace

// Builds a fresh list on each call, so the caller owns it and may move from it, as the page does.
std::vector<OptionControl> optionControlsOf(GameMode mode)
{
    // With no default label, compilers that check switches over enums can point out a mode added
    // without a row here.
    switch (mode) {
    case GameMode::RandomNotes:
        return {weakSpots(
            "chkRandomWeakSpots", [](const GameOptions& o) { return int(o.randomNotesWeakSpots); },
            [](GameOptions& o, int on) { o.randomNotesWeakSpots = on != 0; })};
    case GameMode::EarTraining:
        return earTraining();
    case GameMode::Intervals:
        return intervals();
    case GameMode::Scales:
        return scales();
    case GameMode::Chords:
        return chords();
    case GameMode::Melodies:
        return melodies();
    case GameMode::Echo:
        return echo();
    case GameMode::NoteHunt:
        return noteHunt();
    case GameMode::KeySignatures:
        return keySignatures();
    case GameMode::StepByStep:
        return stepByStep();
    case GameMode::Rhythm:
        return rhythm();
    }
    // Reached by a mode with no case above, which gets an empty row.
    return {};
}
