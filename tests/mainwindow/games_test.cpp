// The chords, scales and key-signatures games in the running window: asked, shown on the staff,
// and answered by a guitar played into the microphone, or by keys where only the pictures count;
// and what the practice history keeps of the answers.

#include "games/game.h"
#include "practice/answerrecorder.h"
#include "mainwindow/mainwindow.h"
#include "practice/questionflow.h"
#include "storage/answerhistory.h"
#include "storage/appsettings.h"
#include "storage/melodies.h"
#include "storage/preset.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scalekeyswidget.h"
#include "widgets/scorewidget.h"

#include "dialogs/melodiesdialog.h"
#include "dialogs/melodyedit.h"

#include "players.h"
#include "snapshot.h"
#include "testsettings.h"
#include "dropfiles.h"
#include "tunefiles.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

namespace {

using R = AnswerResult;
using testsupport::snapshot;

// The box the window starts in: the most recent preset.
void practiseIn(int keySignature, music::ScaleType scale, int low, int high)
{
    // Stores the box under its key, scale and a zero third field, then stamps that same entry,
    // since the window picks its preset by recency. Both calls have to name the same key and box.
    // The callers run this before they construct their MainWindow, so that settingsRestore() finds
    // the box already written.
    Preset store(testsupport::store(), testsupport::builtInInstruments());
    const music::Box box{"test box", low, high, false};
    store.addBox({keySignature, scale, 0}, box);
    store.updateTimestamp({keySignature, scale, 0}, box);
    store.write();
}

using GamesByEar = testplay::ByEarTest;

// The fixture for tests that need no guitar: answers come from scripted keys, or are not given.
// SetUp() runs before the test body constructs its window, so stored settings are back to their
// defaults and SDL has been told to use its dummy driver before any audio can be opened.
struct Games : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
};

// Reads the prompt straight from the label the player sees, so the tests check the text on screen
// rather than what the game object holds. The label is found by its object name, which must stay
// the same in the window.
QString promptOf(MainWindow& window)
{
    return window.findChild<QLabel*>("lblQuestionNoteName")->text();
}

} // namespace

TEST_F(GamesByEar, AChordIsAskedByNameAndPlayedAsAnArpeggio)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Chords));
    // With this off the chord is asked upwards only, which is why three notes are expected below
    // and the third one completes the question.
    QSettings().setValue("Chords/UpAndDown", false);
    // The box runs from C4 to A4: C E G is 60, 64, 67 and D F A is 62, 65, 69, while the B of E G
    // B would be 71, two semitones over the top. That leaves just two possible prompts, whichever
    // chord is drawn.
    practiseIn(0, music::ScaleType::Major, 60, 69); // C E G and D F A fit; E G B does not
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    const int first = testplay::expected(window);
    ASSERT_GE(first, 0) << "no question";
    // A copy, because the game moves on to another question once this one is completed.
    const auto question = *window.currentGame()->question();
    ASSERT_EQ(question.notes.size(), 3u);
    const QString prompt = promptOf(window);
    EXPECT_TRUE(prompt == "Play C (I): C E G" || prompt == "Play Dm (ii): D F A")
        << prompt.toStdString();
    EXPECT_EQ(window.staff()->sequencePlacements().size(), 3u)
        << "the chord's notes are on the staff";
    snapshot(window, "chord-question");

    EXPECT_EQ(guitar->play(window, static_cast<int>(question.notes[0].midi)), R::Right);
    // A semitone over the chord's second note is wrong, and the next line plays the right one: a
    // wrong answer leaves the game waiting at the same note instead of moving on or starting the
    // chord again.
    EXPECT_EQ(guitar->play(window, static_cast<int>(question.notes[1].midi) + 1), R::Wrong);
    EXPECT_EQ(guitar->play(window, static_cast<int>(question.notes[1].midi)), R::Right);
    EXPECT_EQ(guitar->play(window, static_cast<int>(question.notes[2].midi)), R::Completed);
}

TEST_F(GamesByEar, AScaleIsPlayedUpToTheTopOfTheBoxAndBackDown)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Scales));
    practiseIn(4, music::ScaleType::Major, 52, 56); // E major, E3 to G#3
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    ASSERT_GE(testplay::expected(window), 0) << "no question";
    EXPECT_EQ(promptOf(window), "Play E Major, up to G#3, the top of your box, and back down");
    // The top note comes once: 52, 54, 56 going up, then 54 and 52 coming down, so a box of three
    // scale notes gives five to play.
    const std::vector<int> scale = {52, 54, 56, 54, 52};
    // This is a reference and not a copy, so each entry is compared before its note is played. The
    // last note completes the question, and nothing reads the list after that.
    const auto& asked = window.currentGame()->question()->notes;
    ASSERT_EQ(asked.size(), scale.size());
    for (std::size_t i = 0; i < scale.size(); ++i) {
        EXPECT_EQ(asked[i].midi, scale[i]) << "note " << i;
        // Just before the top note, 56, its lower neighbour 55 is played. It lies inside the box
        // but outside the scale, and must be judged wrong without using up the step, as 56 is
        // still accepted straight after.
        if (i == 2) {
            EXPECT_EQ(guitar->play(window, 55, 0.6), R::Wrong) << "G natural is not in E major";
        }
        EXPECT_EQ(guitar->play(window, scale[i], 0.6),
                  i + 1 < scale.size() ? R::Right : R::Completed)
            << "note " << i;
    }
}

TEST_F(GamesByEar, AKeySignatureIsAnsweredWithItsTonicInAnyOctave)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::KeySignatures));
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    const int tonic = testplay::expected(window);
    ASSERT_GE(tonic, 0) << "no question";
    const auto question = *window.currentGame()->question();
    ASSERT_TRUE(question.keySignature);
    EXPECT_EQ(window.staff()->displayKey(), *question.keySignature)
        << "the staff shows the question's key";
    EXPECT_FALSE(window.staff()->questionPlacement()) << "and no note";
    EXPECT_TRUE(promptOf(window).startsWith("Which major key has "))
        << promptOf(window).toStdString();

    // Moves towards the middle of the range so that the other octave can still be played: a tonic
    // of 64 is answered with 52, and one of 55 with 67.
    const int octaveAway = tonic >= 60 ? tonic - 12 : tonic + 12;
    // A whole tone up is another note name, so it cannot pass as the tonic in some other octave.
    EXPECT_EQ(guitar->play(window, tonic + 2), R::Wrong);
    // The answered prompt is read as the answer is judged: the next question follows soon after.
    QString answered;
    QObject::connect(&window, &MainWindow::noteJudged, &window, [&](AnswerResult r) {
        if (r == R::Completed)
            answered = promptOf(window);
    });
    EXPECT_EQ(guitar->play(window, octaveAway), R::Completed) << "any octave counts";
    EXPECT_TRUE(answered.endsWith(" major")) << answered.toStdString();
}

// The scales are answered by scripted keys up to the middle of the run, where the staff has had to
// scroll, and are then photographed. One key has sharps and the other flats, so both kinds of
// accidental are seen while scrolled.
TEST_F(Games, TwoOctaveScalesScrollWithTheirAccidentals)
{
    struct Case
    {
        int key;
        int low, high;
        const char* picture;
    };
    // Both boxes span 36 semitones, three octaves, so the two octaves asked for fit with room to
    // spare: E2 to E5 and A flat 2 to A flat 5.
    for (const Case c : {Case{4, 40, 76, "scale-e-major-scrolling"},
                         Case{-4, 44, 80, "scale-a-flat-major-scrolling"}}) {
        // SetUp() runs once for the whole test, so the second case has to clear what the first one
        // stored, its box included, before it writes its own.
        testsupport::resetStoredSettings();
        QSettings().setValue("GameMode", static_cast<int>(GameMode::Scales));
        QSettings().setValue("Scales/Octaves", 2);
        practiseIn(c.key, music::ScaleType::Major, c.low, c.high);
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        testplay::listenToKeys(window);
        ASSERT_GE(testplay::expected(window), 0);
        // Two octaves of seven notes and the top tonic make 15 going up. Coming down repeats all
        // but the top, 14 more, which gives 29.
        ASSERT_EQ(window.currentGame()->question()->notes.size(), 29u) << c.picture;
        // Eleven of 29 notes leave the question unfinished, so the picture shows a scale under way
        // and not the next question. Each press asks afresh what is expected, as the answer before
        // it moved the game on.
        for (int i = 0; i < 11; ++i)
            ASSERT_EQ(testplay::press(window, testplay::expected(window)), R::Right)
                << c.picture << " note " << i;
        EXPECT_GT(window.staff()->scrollSlot(), 0) << "the scale scrolls";
        QTest::qWait(300); // the scroll animation
        snapshot(window, c.picture);
        window.settings().useMidiInput = false;
    }
}

TEST_F(Games, KeySignaturesOfSevenSharpsAndSevenFlatsAreShownWithoutNotes)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::KeySignatures));
    MainWindow window;
    window.settingsRestore();
    // A fixed draw, so the two keys come after the same few questions on every run.
    window.currentGame()->seed(1);
    window.show();
    window.startListening();
    testplay::listenToKeys(window);
    for (const int wanted : {7, -7}) {
        bool found = false;
        // The limit ends the search when a key does not turn up, and the check on found then fails
        // instead of the test running for ever. The search for seven flats goes on from the
        // question where the one for seven sharps stopped.
        for (int i = 0; i < 120 && !found; ++i) {
            const int tonic = testplay::expected(window);
            ASSERT_GE(tonic, 0);
            // The question's key is optional, and an empty one compares unequal to any number, so
            // a question without a key is passed over.
            if (window.currentGame()->question()->keySignature == wanted) {
                found = true;
                EXPECT_EQ(window.staff()->displayKey(), wanted);
                EXPECT_EQ(promptOf(window),
                          QString("Which major key has 7 %1? Play its tonic (root note)")
                              .arg(wanted > 0 ? "sharps" : "flats"));
                snapshot(window,
                         wanted > 0 ? "key-signature-seven-sharps" : "key-signature-seven-flats");
            }
            // The question is answered whether or not it was the one wanted, as a right answer is
            // what brings the next. Leaving this out would show the same key on every pass.
            ASSERT_EQ(testplay::press(window, tonic), R::Completed);
        }
        EXPECT_TRUE(found) << wanted;
    }
    window.settings().useMidiInput = false;
}

// Checks the keyboard picture under the staff: hidden at first, shown by the menu action with the
// right span and labels, and hidden again when the fretboard view takes over the job.
TEST_F(Games, ShowScaleRingsTheScaleOnKeysUnderTheStaff)
{
    practiseIn(2, music::ScaleType::Major, 50, 74); // D major, D3 to D5
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    ASSERT_GE(testplay::expected(window), 0);
    auto* keys = window.scaleKeysView();
    EXPECT_FALSE(keys->isVisible()) << "only when asked for";

    window.findChild<QAction*>("actionShowScale")->trigger();
    ASSERT_TRUE(keys->isVisible());
    // The box begins at D3, 50. The key below it is 49, a black one, so the picture goes on to the
    // white C3, 48. At the other end 75 is black too, and the picture ends at E5, 76.
    EXPECT_EQ(keys->lowestNote(), 48) << "a key below the box, out to a white key";
    EXPECT_EQ(keys->highestNote(), 76);
    const auto& marks = keys->scaleMap();
    // Two octaves of D major hold seven notes each, and the D at the top makes 15. The marks run
    // upwards from the bottom of the box.
    ASSERT_EQ(marks.size(), 15u);
    EXPECT_EQ(marks.front().midi, 50);
    EXPECT_EQ(marks.front().label, "1") << "labelled by degree";
    EXPECT_TRUE(marks.front().root);
    // The third mark is F sharp, the third degree of D major, and as it is not a D it is not
    // marked as a root.
    EXPECT_EQ(marks[2].label, "3");
    EXPECT_FALSE(marks[2].root);
    snapshot(window, "scale-keys-d-major");

    window.findChild<QAction*>("actionFretboardView")->trigger();
    ASSERT_GE(testplay::expected(window), 0);
    EXPECT_FALSE(keys->isVisible()) << "the fretboard rings the scale instead";
    EXPECT_FALSE(window.fretboardView()->scaleNotes().empty());
}

TEST_F(GamesByEar, ABuiltInTuneAndTheUsersOwnArePlayedThrough)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Melodies));
    QSettings().setValue("Melodies/Tune", "builtin:2");
    // Stored before the window exists, so that the tune chooser lists it from the start. The id
    // returned is what the chooser keeps as the entry's data, and it is used below to select the
    // tune.
    const std::string mine = melodies::addUser(
        testsupport::store(), {"", "", "X:1\nT:Mine\nK:G\nG A B d|]\n", std::nullopt});
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    // Mary Had a Little Lamb: the first notes and a wrong one by ear, the rest on keys.
    ASSERT_GE(testplay::expected(window), 0);
    EXPECT_EQ(promptOf(window), "Play Mary Had a Little Lamb (in C major)");
    // Copied because the list is needed long after the tune is finished: it gives the number of
    // rows and the notes asked when the practice history is checked.
    const auto notes = window.currentGame()->question()->notes;
    ASSERT_EQ(notes.size(), 26u);
    EXPECT_EQ(guitar->play(window, static_cast<int>(notes[0].midi), 0.6), R::Right);
    EXPECT_EQ(guitar->play(window, static_cast<int>(notes[1].midi) - 3, 0.6), R::Wrong);
    EXPECT_EQ(guitar->play(window, static_cast<int>(notes[1].midi), 0.6), R::Right);
    // Starts at the third note, as two have been played by ear. The question stays the same while
    // the input changes from microphone to keys, which puts both kinds of answer into one tune's
    // rows.
    for (std::size_t i = 2; i < notes.size(); ++i) {
        if (i == 14) {
            snapshot(window, "melody-running");
            EXPECT_GT(window.staff()->scrollSlot(), 0) << "the staff scrolls with the tune";
        }
        ASSERT_EQ(testplay::press(window, static_cast<int>(notes[i].midi)),
                  i + 1 < notes.size() ? R::Right : R::Completed)
            << "note " << i;
    }

    // The player's own tune, chosen in the tune chooser and played by ear.
    auto* tunes = window.findChild<QComboBox*>("cboMelodyTune");
    ASSERT_EQ(tunes->count(), 12) << "Random, ten built-in tunes and the player's";
    // Choosing another tune replaces the question, so expected() is called again before the new
    // prompt is read.
    tunes->setCurrentIndex(tunes->findData(QString::fromStdString(mine)));
    ASSERT_GE(testplay::expected(window), 0);
    EXPECT_EQ(promptOf(window), "Play Mine (in G major), an octave lower to fit the guitar");
    const auto own = window.currentGame()->question()->notes;
    ASSERT_EQ(own.size(), 4u);
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(guitar->play(window, static_cast<int>(own[i].midi), 0.6),
                  i + 1 < own.size() ? R::Right : R::Completed);

    // Every answer is in the practice history: by ear with the cents heard, on keys without.
    // The last, by ear, is stored once its intonation has been measured on.
    QTest::qWait(AnswerRecorder::kTuningWaitMs + 200);
    window.answerHistory().flush();
    const auto stored = window.answerHistory().read({});
    // 26 right notes and one wrong one for the first tune, then four for the player's own, make 31
    // rows. A wrong note is stored as a row of its own.
    ASSERT_EQ(stored.size(), notes.size() + 1 + own.size());
    std::vector<int> asked;
    for (const auto& n : notes)
        asked.push_back(static_cast<int>(n.midi));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const history::Answer& a = stored[i];
        // Rows 0 to 2 are the first note, the wrong one and the second note, all by ear. Rows 3 to
        // 26 are the 24 pressed keys, and rows 27 to 30 are the player's own tune by ear.
        const bool byEar = i < 3 || i >= notes.size() + 1;
        EXPECT_EQ(a.mode, static_cast<int>(GameMode::Melodies)) << "row " << i;
        EXPECT_EQ(a.instrument, QString::number(window.settings().instrumentId)) << "row " << i;
        EXPECT_EQ(a.input, static_cast<int>(byEar ? NoteOrigin::Microphone : NoteOrigin::Midi))
            << "row " << i;
        EXPECT_EQ(a.cents.has_value(), byEar) << "row " << i;
        // This holds for the wrong note as well: it was played three semitones, or 300 cents,
        // under the one asked, yet its cents stay under 30. They are measured from the note that
        // was heard and not from the one expected.
        if (a.cents) {
            EXPECT_LT(std::abs(*a.cents), 30.0) << "row " << i;
        }
        // A scripted key answers in no time; a note by ear waits for the tune to be heard.
        EXPECT_GE(a.responseMs, byEar ? 1 : 0) << "row " << i;
        EXPECT_FALSE(a.session) << "an endless game is no session";
        // Row 1 is the single wrong note. The rows after it are right, the second try at the same
        // note included.
        EXPECT_EQ(a.right, i != 1) << "row " << i;
        // The rows of the first tune, 0 to 26, each hold the whole tune as asked, not just the
        // note that was due.
        if (i <= notes.size()) {
            EXPECT_EQ(a.asked, asked) << "row " << i;
        }
    }
    EXPECT_EQ(stored[0].played, asked[0]);
    EXPECT_EQ(stored[1].played, asked[1] - 3);
    EXPECT_EQ(stored[1].expected, asked[1]);
    EXPECT_EQ(stored.back().played, own.back().midi);
}

// A MusicXML score and a MIDI file dropped on the melody library's Add dialog become two tunes,
// and the melodies game asks each and follows it to its last note played on a guitar.
TEST_F(GamesByEar, TunesDroppedAsMusicXmlAndMidiFilesArePlayedThrough)
{
    QTemporaryDir dir;
    // Writes the first tune of an ABC text in the format the writer produces, and gives back the
    // path. The file object goes out of scope on return, which closes the file, so its contents
    // are complete before the dialog reads it.
    auto file = [&](const QString& name, const char* abcText, auto writer) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = writer(abc::parse(abcText).tunes.front());
        f.write(bytes.data(), qint64(bytes.size()));
        return dir.filePath(name);
    };
    const QStringList files = {
        file("score.musicxml", "X:1\nT:From a score\nK:G\nG A B|]\n", testtunes::musicXmlFor),
        file("sequence.mid", "X:1\nT:From a sequencer\nK:C\nE G c|]\n", testtunes::midiFileFor)};
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Melodies));
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    // Both handlers are set up before the call that opens their dialog: the library's before the
    // action is triggered, the editor's before onNewClicked(). A dialog that waits for the user
    // would otherwise stand open with nobody to close it. The paths are captured by value.
    testsupport::whenOpen<MelodiesDialog>([files](MelodiesDialog& library) {
        testsupport::whenOpen<MelodyEdit>([files](MelodyEdit& editor) {
            EXPECT_TRUE(testsupport::dropFiles(&editor, files));
            editor.accept();
            if (editor.isVisible())
                editor.reject(); // nothing to add: the test fails below rather than hang
        });
        library.onNewClicked();
        // The tune added last is selected: the one from the MIDI file.
        library.onPractiseClicked();
    });
    window.findChild<QAction*>("actionMelodies")->trigger();

    auto* tunes = window.findChild<QComboBox*>("cboMelodyTune");
    // The steps are semitones from a tune's first note: E G c is 64, 67, 72, hence 0, 3, 8, and G
    // A B is 67, 69, 71, hence 0, 2, 4.
    for (const auto& [title, key, steps] :
         {std::tuple{"From a sequencer", "C major", std::vector<int>{0, 3, 8}},
          std::tuple{"From a score", "G major", std::vector<int>{0, 2, 4}}}) {
        tunes->setCurrentIndex(tunes->findText(QString("%1 (%2)").arg(title, key)));
        ASSERT_GE(testplay::expected(window), 0) << title;
        // Moved by octaves into the guitar's range, it says so.
        EXPECT_TRUE(promptOf(window).startsWith(QString("Play %1 (in %2)").arg(title, key)))
            << promptOf(window).toStdString();
        // The game may move a tune by octaves into the instrument's range.
        const auto notes = window.currentGame()->question()->notes;
        ASSERT_EQ(notes.size(), steps.size()) << title;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const int midi = static_cast<int>(notes[i].midi);
            // Comparing distances instead of pitches lets the tune sit in any octave: G A B gives
            // 0, 2, 4 both from 55 and from 67. What is played is the pitch the game asks for
            // after any such move.
            EXPECT_EQ(midi - notes[0].midi, steps[i]) << title << ", note " << i;
            EXPECT_EQ(guitar->play(window, midi, 0.6),
                      i + 1 < notes.size() ? R::Right : R::Completed)
                << title << ", note " << i;
        }
    }
}

TEST_F(GamesByEar, AnEchoPhraseIsPlayedBackAndThenGrows)
{
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Echo));
    practiseIn(0, music::ScaleType::Major, 55, 67); // G3 to G4
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();

    // The spy is in place before the test waits for the question, so a signal sent during that
    // wait is counted too. The phrase has to sound first, and the guitar starts when the question
    // can be answered.
    QSignalSpy answerable(&window.questionFlow(), &QuestionFlow::questionAnswerable);
    ASSERT_GE(testplay::expected(window), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerable.isEmpty(); }, testplay::kBusyMachineMs))
        << "the phrase was not played";
    // Kept as a copy, because the longer phrase replaces this question and is compared with it at
    // the end.
    const auto phrase = window.currentGame()->question()->notes;
    ASSERT_EQ(phrase.size(), 3u);
    EXPECT_EQ(promptOf(window), "Play back the 3 notes you hear");
    for (std::size_t i = 0; i < phrase.size(); ++i)
        EXPECT_EQ(guitar->play(window, static_cast<int>(phrase[i].midi), 0.6),
                  i + 1 < phrase.size() ? R::Right : R::Completed);

    // Completing the phrase does not bring the next one at once, so the test waits for the length
    // to change from three to four before it reads the notes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentGame()->question()->notes.size() == 4; },
                                testplay::kBusyMachineMs))
        << "the phrase grows";
    const auto longer = window.currentGame()->question()->notes;
    // The first three notes must be the old phrase. The fourth is new and is left unchecked here.
    for (std::size_t i = 0; i < phrase.size(); ++i)
        EXPECT_EQ(longer[i].midi, phrase[i].midi) << "it begins as before";
}
