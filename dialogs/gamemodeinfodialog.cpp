/*
 * Builds the help page of one game mode as HTML and shows it in a text browser. pageFor() picks
 * the texts for the mode, ModePage::html() joins them in a fixed order, and the constructor
 * appends the part on sessions and best scores. Small helpers wrap each text in its tags without
 * escaping it, so the texts may hold markup of their own. Limits and scores that the games define
 * are filled in from their constants, which keeps those numbers in step with the games.
 */
#include "dialogs/gamemodeinfodialog.h"

#include "dialogs/infodialogframe.h"
#include "games/session.h"
#include "games/rhythmpatterns.h"
#include "games/stepbystepgame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The text goes in as it is, which lets the translated strings use tags such as <i>. A literal "<"
// or "&" would have to be escaped by the caller; the ">" in "Practice > Replay" does no harm.
QString paragraph(const QString& text)
{
    return QStringLiteral("<p>%1</p>").arg(text);
}

QString heading(const QString& text)
{
    return QStringLiteral("<h3>%1</h3>").arg(text);
}

// Expects items already wrapped by item() and joined into one string, since plain text would end
// up inside the list without a bullet.
QString list(const QString& items)
{
    return QStringLiteral("<ul>%1</ul>").arg(items);
}

// The label and text are filled in one pass, so a "%2" inside a label would stay as it is.
// "Octaves" with "how far up the scale goes." gives a bullet reading "Octaves: how far up the
// scale goes.", the label in bold; that is why the option texts start in lower case.
QString item(const QString& label, const QString& text)
{
    return QStringLiteral("<li><b>%1</b>: %2</li>").arg(label, text);
}

// A mode's page: description paragraphs, then its options, then any closing paragraphs.
struct ModePage
{
    // pageFor() fills these three lists by position, so their order must match its braces. The
    // entries here and in `after` must already be wrapped by paragraph() or heading(), because
    // html() adds no tags around them.
    QStringList before;
    QStringList options; // list items; none: the mode has no options of its own
    QStringList after;

    QString html() const
    {
        QString page;
        for (const QString& p : before)
            page += p;
        // This heading appears whether or not the mode has options. The strings go through the
        // dialog class's tr() so that they share its translation context, although this struct is
        // outside the class.
        page += heading(GameModeInfoDialog::tr("Options"));
        // Without options a sentence takes the place of the list, which would otherwise be an
        // empty <ul>. The items join with nothing between them because each brings its own tags.
        page += options.isEmpty()
                    ? paragraph(GameModeInfoDialog::tr("This mode has no options of its own."))
                    : list(options.join(QString()));
        for (const QString& p : after)
            page += p;
        return page;
    }
};

using Tr = GameModeInfoDialog;

// The option of the modes that can ask where the player is weak.
QString weakSpotsText(const QString& what)
{
    // The noun comes in already translated and lands in the middle of the sentence: "intervals"
    // gives "ask more often the intervals you've recently got wrong". A translation has to keep %1
    // where such a plural fits.
    return Tr::tr("ask more often the %1 you've recently got wrong or answered slowly, going by "
                  "every answer you've given with this instrument. "
                  "Every one still comes up now and then; until you've answered some, all are "
                  "equally likely.")
        .arg(what);
}

// Each case returns its description, its options and its closing paragraphs, in that order; a
// trailing {} means no closing part. The strings are translated on each call, so a page follows
// the language in force when it is built. A new mode needs a case here, or it gets the nearly
// empty page at the end.
ModePage pageFor(GameMode mode)
{
    switch (mode) {
    case GameMode::RandomNotes:
        return {{paragraph(Tr::tr("Learn where the notes are, and to find them quickly. A random "
                                  "note is shown on the staff; play it on your instrument.")),
                 paragraph(Tr::tr("The notes come from the key and scale you've chosen, within the "
                                  "box: the range of notes, or the part of the neck, you're "
                                  "practising. Change them with the Key, Scale and Box buttons.")),
                 paragraph(Tr::tr("In fretboard view, for guitar and bass guitar, the note is "
                                  "named instead of shown, e.g. \"Eb on the A string\"."))},
                {item(Tr::tr("Weak spots"), weakSpotsText(Tr::tr("notes")))},
                {}};
    // The label "Reveal note after" runs on into its choices, a number of wrong answers or "right
    // answer", so the text has to explain both kinds.
    case GameMode::EarTraining:
        return {{paragraph(Tr::tr("Train your ear to recognise notes. A note is played to you but "
                                  "not shown; find it on your instrument. It comes from the key "
                                  "and scale you've chosen, within the box."))},
                {item(Tr::tr("Replay"),
                      Tr::tr("play the note again. Practice > Replay does the same.")),
                 item(Tr::tr("Reveal note after"),
                      Tr::tr("show the note on the staff after this many wrong answers, or only "
                             "once you've played it (\"right answer\")."))},
                {}};
    // The example "C4 up to E4" spans four semitones, a major 3rd, and the Named question uses the
    // same pair. The <i> tags sit inside the translated strings, so a translation has to keep
    // them.
    case GameMode::Intervals:
        return {{paragraph(Tr::tr("Learn intervals: the distance between two notes. A first note "
                                  "is shown; play the note an interval above or below it, up to an "
                                  "octave away. Both are in the key and scale, within the box.")),
                 paragraph(Tr::tr("Once you've played it, the interval is named, e.g. \"C4 up to "
                                  "E4 is a major 3rd\"."))},
                {item(Tr::tr("Interval"),
                      Tr::tr("<i>Heard</i>: both notes are played to you, and you find the second "
                             "by ear. <i>Named</i>: you're told the interval (\"Play a major 3rd "
                             "above C4\"), and work out the note.")),
                 item(Tr::tr("Direction"),
                      Tr::tr("whether the second note is above the first, below it, or either.")),
                 item(Tr::tr("Replay"), Tr::tr("play the interval again.")),
                 item(Tr::tr("Weak spots"), weakSpotsText(Tr::tr("intervals")))},
                {}};
    // The two random choices differ in what stays fixed. From G major, keeping the tonic gives G
    // Dorian, whose signature has one flat instead of one sharp; keeping the signature gives A
    // Dorian and E harmonic minor, both written with one sharp, so the tonic moves. The closing
    // part explains melodic minor: in A it rises through F sharp and G sharp and falls through G
    // and F natural.
    case GameMode::Scales:
        return {{paragraph(Tr::tr("Practise scales. Play the scale from the lowest root (tonic) in "
                                  "the box, one note at a time; each right note turns green. If "
                                  "the box ends first, so does the scale."))},
                {item(Tr::tr("Octaves"), Tr::tr("how far up the scale goes.")),
                 item(Tr::tr("Direction"), Tr::tr("up and back down, or up only.")),
                 item(Tr::tr("Selected scale / Random"),
                      Tr::tr("the scale chosen with the Scale button, or a random one each time. "
                             "<i>Random, same tonic</i>: on the selected scale's tonic, in its own "
                             "key signature (G major, G Dorian, G harmonic minor). <i>Random, same "
                             "key</i>: in the selected key signature, so the tonic moves (G major, "
                             "A Dorian, E harmonic minor)."))},
                {heading(Tr::tr("Melodic minor")),
                 paragraph(Tr::tr("Melodic minor goes up with a raised 6th and 7th, and comes back "
                                  "down as the natural minor. Show Scale marks the notes for the "
                                  "direction you're playing. Jazz Minor keeps the raised form both "
                                  "ways; the other modes use only the rising form."))}};
    case GameMode::Chords:
        return {
            {paragraph(Tr::tr("Learn chords one note at a time, as arpeggios. A chord from the key "
                              "and scale is named and shown, e.g. \"Play Em (vi): E G B\"; play "
                              "its notes in turn, from the lowest."))},
            {item(Tr::tr("Triads / Sevenths"),
                  Tr::tr("triads (three notes), seventh chords (four), or either.")),
             item(Tr::tr("Root position / Any inversion"),
                  Tr::tr("root position only, or any inversion, named as a slash chord, e.g. C/E: "
                         "E G C.")),
             item(Tr::tr("Up and down / Up"),
                  Tr::tr("come back down the chord (C E G E C), or play up only.")),
             item(Tr::tr("Single chords / progressions"),
                  Tr::tr("one chord at a time, or a progression, such as ii\u2013V\u2013I, with "
                         "each chord close to the one before.")),
             item(Tr::tr("Hide notes"),
                  Tr::tr(
                      "show only each chord's lowest note, and work out the rest from its name."))},
            {paragraph(Tr::tr("In a minor key, whether chord V is major or minor is set in "
                              "Settings, on the Miscellaneous tab."))}};
    // A tune brings its own key, which is why the page says the Key, Scale and Box buttons don't
    // apply. bestScoresText() has a matching case that names the tune and instrument instead; the
    // two should change together.
    case GameMode::Melodies:
        return {{paragraph(Tr::tr(
                     "Read and play tunes. A tune is shown on the staff, in its own key; play it "
                     "through, note by note. It's moved by octaves to fit your instrument.")),
                 paragraph(Tr::tr("The Key, Scale and Box buttons don't apply to this mode."))},
                {item(Tr::tr("Tune"),
                      Tr::tr("the tune to play, or Random for a different one each time.")),
                 item(Tr::tr("Melodies..."), Tr::tr("hear the tunes, add your own (written in ABC "
                                                    "notation), or copy one into another key."))},
                {}};
    // The length rule, with a start of three notes: a correct phrase leads to four, then five; a
    // wrong note repeats the phrase at the same length; a skip or a change of key, scale or box
    // goes back to three.
    case GameMode::Echo:
        return {
            {paragraph(Tr::tr("Copy what you hear. A short phrase is played to you; play it back. "
                              "Its notes come from the scale, within the box, each within a 5th of "
                              "the one before, and they're hidden until you play them.")),
             paragraph(Tr::tr("Each time you play a phrase back correctly, the next one is a note "
                              "longer. A wrong note sends you back to the start of the phrase, and "
                              "it's played to you again."))},
            {item(Tr::tr("Replay"), Tr::tr("play the phrase again.")),
             item(Tr::tr("Start with"), Tr::tr("how many notes the first phrase has."))},
            {paragraph(Tr::tr("Skipping a phrase, or changing the key, scale or box, starts again "
                              "from the shortest."))}};
    // The Range option decides whether the box matters, so the remark about the Box button sits in
    // that option's text and not in the description, as it does for the modes that ignore the box
    // altogether.
    case GameMode::NoteHunt:
        return {{paragraph(Tr::tr("Find a note all over your instrument. You're asked for a note "
                                  "of the scale (\"Find every E\"); play it in every octave, in "
                                  "any order. Each one you find is shown on the staff."))},
                {item(Tr::tr("Range"),
                      Tr::tr("every octave of the whole instrument, or only those in the box. With "
                             "the whole instrument, the Box button doesn't apply.")),
                 item(Tr::tr("Weak spots"), weakSpotsText(Tr::tr("notes")))},
                {}};
    // Three sharps stand for A major or its relative minor, F sharp minor, three semitones lower,
    // so the "Ask for" option has to say which tonic is wanted. bestScoresText() has a case of its
    // own for this mode because key, scale and box play no part.
    case GameMode::KeySignatures:
        return {{paragraph(Tr::tr("Learn to recognise key signatures. A key signature is shown, "
                                  "with no notes; play the tonic (root note) of its key, in any "
                                  "octave, e.g. for three sharps, an A for A major.")),
                 paragraph(Tr::tr("The Key, Scale and Box buttons don't apply to this mode: it "
                                  "uses your instrument's whole range."))},
                {item(Tr::tr("Ask for"), Tr::tr("the tonic of the major key, of its relative "
                                                "minor, or of either (the question says which).")),
                 item(Tr::tr("Up to"), Tr::tr("the most sharps or flats in a key signature."))},
                {}};
    // The size of the first level and both streak lengths come from StepByStepGame, so a change to
    // those constants reaches this text by itself. In the streak sentence the first arg() fills
    // %1, the count for an ordinary note, and the second fills %2, the count for the newest note;
    // swapping the calls would swap the rules.
    case GameMode::StepByStep:
        return {
            {paragraph(Tr::tr("Learn the notes of a box a few at a time. It starts with %1 notes: "
                              "the lowest root (tonic) in the box and the scale notes above it. "
                              "Once you know those, it adds the next note up, and after the top of "
                              "the box, the notes below the root.")
                           .arg(StepByStepGame::kFirstLevelNotes)),
             paragraph(Tr::tr("Each new note is played to you and named first (\"New note: play "
                              "F4\"), then comes up often until you know it. Notes you don't know "
                              "yet come up more often than those you do."))},
            {item(Tr::tr("Play each note within"),
                  Tr::tr(
                      "how quickly a note must be played for it to count towards the next level.")),
             item(Tr::tr("Restart"), Tr::tr("start again from the first level, for this "
                                            "instrument, key, scale and box."))},
            {heading(Tr::tr("Passing a level")),
             paragraph(
                 Tr::tr("A level is passed when you play every note in it right first time, and "
                        "within the time limit, %1 times running (%2 times for the newest note). A "
                        "wrong or slow answer only starts that note's count again.")
                     .arg(StepByStepGame::kFluentStreak)
                     .arg(StepByStepGame::kNewestNoteStreak)),
             paragraph(Tr::tr("Pass the last level and you know the whole box; it carries on "
                              "asking about all of it. The level you've reached is saved for each "
                              "instrument, key, scale and box, and shown at the top right."))}};
    // The two streak lengths come from rhythmpatterns: the first arg() is the run of rhythms in
    // time that moves up a grade, the second the run of misses that moves down. The list of grades
    // in the description is plain text, so it has to be updated by hand if the grades change.
    case GameMode::Rhythm:
        return {
            {paragraph(Tr::tr("Play in time. A rhythm of one or two bars is shown on the staff; "
                              "after a bar of clicks, play it on any note of your instrument, or "
                              "tap any key. Only when each note comes is judged, not which note.")),
             paragraph(Tr::tr("The rhythms come in grades: quarters and halves, eighths, rests, "
                              "dotted notes, ties and syncopation, triplets, and sixteenths."))},
            {item(Tr::tr("Tolerance"),
                  Tr::tr("how early or late a note may come and still be in time.")),
             item(Tr::tr("Tempo"), Tr::tr("how fast to play, in percent of the written pace.")),
             item(Tr::tr("Metronome"), Tr::tr("keep the clicks going while you play."))},
            {heading(Tr::tr("Moving up and down")),
             paragraph(Tr::tr("Play %1 rhythms in a row wholly in time and the next grade begins; "
                              "miss a note's time in %2 rhythms in a row and the grade before "
                              "comes back. Measure your input's delay once (Tools > Measure the "
                              "Input's Delay), so the timing is fair.")
                           .arg(rhythmpatterns::kInTimeToRise)
                           .arg(rhythmpatterns::kMissesToFall))}};
    }
    // Reached only by a value without a case above. The three lists are then empty, and html()
    // gives the Options heading with the sentence that there are none.
    return {};
}

} // namespace

GameModeInfoDialog::GameModeInfoDialog(QWidget* parent, GameMode mode)
    : QDialog(parent), shown(mode)
{
    const QString name = QString::fromStdString(gameModeName(mode));
    infodialog::setUpWindow(*this, name);
    resize(560, 520);
    auto* browser = infodialog::page(this, 200);
    // Both parts go in as one document, so they scroll together, with the session part after the
    // mode's own closing paragraphs.
    browser->setHtml(modeHtml(mode) + sessionHtml(mode));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(infodialog::titleLabel(this, name));
    // The stretch of 1 gives the browser the extra height when the window grows, while the title
    // and the button keep theirs.
    layout->addWidget(browser, 1);
    layout->addWidget(infodialog::closeButton(*this));
}

QString GameModeInfoDialog::modeHtml(GameMode mode)
{
    return pageFor(mode).html();
}

QString GameModeInfoDialog::sessionHtml(GameMode mode)
{
    // Leaves before the scoring text and bestScoresText(), as neither fits a mode that isn't
    // played as a session.
    if (mode == GameMode::StepByStep)
        return paragraph(tr(
            "Step by step has its own goal, its levels, so it isn't played as a scored session."));
    // The three numbers are filled in order from Session's constants. By this text, a note found
    // at top speed after two different wrong ones earns the base points plus the full bonus minus
    // twice the penalty; the same wrong note played twice costs the penalty once.
    return heading(tr("Sessions and scores")) +
           paragraph(tr("Below the mode, choose how long to play for. <i>Endless</i> carries on "
                        "until you stop. A scored "
                        "session starts when you click Start:")) +
           list(item(tr("Set of questions"),
                     tr("each right note scores %1 points, plus up to %2 more the faster you play "
                        "it, and each different wrong note loses %3.")
                         .arg(Session::kBasePoints)
                         .arg(Session::kMaxSpeedBonus)
                         .arg(Session::kWrongPenalty)) +
                item(tr("Sudden death"),
                     tr("carries on until a wrong note, or one not played within the time limit; "
                        "the score is how many you got right."))) +
           paragraph(bestScoresText(mode));
}

// Names what a best score is kept by, which has to agree with what the mode's page says about the
// Key, Scale and Box buttons.
QString GameModeInfoDialog::bestScoresText(GameMode mode)
{
    switch (mode) {
    case GameMode::Melodies:
        return tr("Your best scores are kept for each tune and instrument.");
    case GameMode::KeySignatures:
        return tr(
            "Your best scores are kept for each of the mode's options, and for each instrument.");
    // Covers the modes played within a key, scale and box. A new mode lands here without a
    // compiler warning, so one that ignores those settings needs its own case above.
    default:
        return tr("Your best scores are kept for each of the mode's options, and for each "
                  "instrument, key, scale and box.");
    }
}
