// The current setup in a running window: the setup line, the scale command, presets remembered
// when a question is answered and restored after a restart.

#include "dialogs/boxesdialog.h"
#include "dialogs/instrumentsdialog.h"
#include "dialogs/keydialog.h"
#include "dialogs/presetsdialog.h"
#include "dialogs/scaledialog.h"
#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"
#include "storage/highscores.h"
#include "storage/instruments.h"
#include "storage/preset.h"
#include "widgets/circleoffifths.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scorewidget.h"

#include "testsettings.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "snapshot.h"

namespace {

using testsupport::snapshot;

// Drives real main windows through their own widgets: a command opens a dialog, a handler queued
// with whenOpen makes the choice, and the assertions read the settings, setup line, question flow
// or presets. The handler has to be queued before the click or link, because the dialog has been
// answered by the time that call returns. A restart is played by destroying one window and
// restoring a second from the same store. Values a test needs in the store are written before the
// window restores its settings.
struct Setup : ::testing::Test
{
    // Runs before each test body, so the store is reset and the dummy audio driver chosen before a
    // window exists. Without the reset, a preset left by one test would be restored in the next.
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
};

// Poses a question and answers it right with a key, so the flow judges it.
void answerOneQuestion(MainWindow& window)
{
    // The flow is stepped by hand: the first tick poses the question, the press and the detection
    // report the same note, and the second tick judges it. The note is copied before the answer
    // goes in, so it stays the one that was asked.
    QuestionFlow& flow = window.questionFlow();
    flow.tick();
    ASSERT_TRUE(window.currentGame()->expectedNote());
    const music::Note asked = *window.currentGame()->expectedNote();
    flow.onKeyPressed(PlayedNote{asked, NoteOrigin::Midi});
    flow.onNoteDetected(PlayedNote{asked, NoteOrigin::Midi});
    flow.tick();
    flow.clearNoteDisplay();
}

} // namespace

// The store has just been reset, so the bold values are the defaults. Comparing the tags as well
// ties each match to a whole value.
TEST_F(Setup, TheSetupLineLinksToItsCommands)
{
    MainWindow window;
    window.settingsRestore();
    const auto* line = window.findChild<QLabel*>("lblCurrentPreset");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().contains("href=\"scale\"")) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains("<b>Major (Ionian)</b>")) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains("<b>C3 to C5</b>"));
    EXPECT_TRUE(line->text().contains("<b>Guitar (standard tuning)</b>"));

    // The scale link does what the Scale button does.
    testsupport::whenOpen<ScaleDialog>([](ScaleDialog& dialog) { dialog.reject(); });
    // Emitting the label's signal stands for a click on the link, without having to find its place
    // in the text. The cast is needed because a signal is a non-const member and the pointer is to
    // a const label.
    emit const_cast<QLabel*>(line)->linkActivated("scale");
}

TEST_F(Setup, ASetupIsRememberedWhenPlayedAndComesBackAfterARestart)
{
    {
        MainWindow window;
        window.settingsRestore();
        answerOneQuestion(window);
        auto all = window.presetStore().getAllSorted();
        ASSERT_EQ(all.size(), 1u) << "the first answer records the setup";
        EXPECT_EQ(all.front().box.name, "C3 to C5");

        // C Dorian, keeping C: two flats, and a key with no box history gets the whole guitar.
        testsupport::whenOpen<ScaleDialog>([](ScaleDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("lstScale");
            list->setCurrentItem(list->findItems("Dorian", Qt::MatchExactly).front());
            // Dorian is the second mode of a major scale, so with C kept as the tonic the notes
            // are those of B flat major: the key goes from 0 to -2.
            dialog.findChild<QRadioButton*>("optKeepTonic")->setChecked(true);
            dialog.accept();
        });
        window.findChild<QPushButton*>("cmdScale")->click();
        EXPECT_EQ(window.settings().scaleType, music::ScaleType::Dorian);
        EXPECT_EQ(window.settings().keyFifths, -2);
        // The lowest string is E2 (40) and the highest E4 (64); with 15 frets the top note is 64 +
        // 15 = 79, which is G5.
        EXPECT_EQ(window.settings().box.name, "Entire Range (E2-G5)");
        EXPECT_EQ(window.currentQuestionScope().keySignature, -2) << "the next question follows";
        answerOneQuestion(window);
        EXPECT_EQ(window.presetStore().getAllSorted().size(), 2u);
        // The window is closed and destroyed before the next one is built, so the second can learn
        // the setup only from the store.
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    EXPECT_EQ(again.settings().scaleType, music::ScaleType::Dorian)
        << "the most recent setup comes back";
    EXPECT_EQ(again.settings().keyFifths, -2);
    EXPECT_EQ(again.settings().box.name, "Entire Range (E2-G5)");

    // One click on a preset brings the earlier setup back, all four choices.
    testsupport::whenOpen<Presets>([](Presets& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>("treePresets");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        // The latest setup stands first: row 0 is the Dorian one just restored, row 1 the C major
        // one played before it.
        tree->setCurrentItem(tree->topLevelItem(1));
        dialog.accept();
    });
    again.findChild<QPushButton*>("cmdPresets")->click();
    EXPECT_EQ(again.settings().scaleType, music::ScaleType::Major);
    EXPECT_EQ(again.settings().keyFifths, 0);
    EXPECT_EQ(again.settings().instrumentId, 0);
    EXPECT_EQ(again.settings().box.name, "C3 to C5");
}

// The circle has no sector for seven sharps or flats: opening Key... on C sharp major and
// pressing OK untouched made the key six sharps and picked another box.
TEST_F(Setup, OkOnTheKeyDialogUntouchedKeepsAKeyOfSevenSharpsOrFlats)
{
    for (const int seven : {7, -7}) {
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.settings().keyFifths = seven; // as a stored preset of that key restores it
        // Copied before the dialog opens, so the check holds for whatever box was there.
        const std::string box = window.settings().box.name;
        testsupport::whenOpen<KeyDialog>([](KeyDialog& dialog) { dialog.accept(); });
        window.findChild<QPushButton*>("cmdKey")->click();
        EXPECT_EQ(window.settings().keyFifths, seven);
        EXPECT_EQ(window.settings().box.name, box);
    }
}

// An accepted key must reach the settings, the next question and the setup line, while a scale
// selected and then cancelled must leave the old scale in place.
TEST_F(Setup, TheKeyIsChosenOnTheCircleOfFifths)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    testsupport::whenOpen<KeyDialog>([](KeyDialog& dialog) {
        auto* circle = dialog.findChild<CircleOfFifthsWidget*>("circleOfFifthsWidget");
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(dialog.fifths(), 0);
        // A mouse event at the sector's centre goes through the widget's own hit testing. The
        // circle has thirteen sectors, and 11 - 13 = -2 gives the two flats expected after OK.
        QTest::mouseClick(circle, Qt::LeftButton, {},
                          circle->sectorCentre(11).toPoint()); // B flat / g
        snapshot(dialog, "key-dialog");
        dialog.accept();
    });
    window.findChild<QPushButton*>("cmdKey")->click();
    EXPECT_EQ(window.settings().keyFifths, -2);
    EXPECT_EQ(window.currentQuestionScope().keySignature, -2);
    EXPECT_EQ(window.settings().box.name, "Entire Range (E2-G5)")
        << "a key with no history gets a box all the same";
    // Either spelling passes, the flat sign or a plain b.
    EXPECT_TRUE(window.findChild<QLabel*>("lblCurrentPreset")->text().contains("<b>B\u266D</b>") ||
                window.findChild<QLabel*>("lblCurrentPreset")->text().contains("<b>Bb</b>"))
        << window.findChild<QLabel*>("lblCurrentPreset")->text().toStdString();

    testsupport::whenOpen<ScaleDialog>([](ScaleDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lstScale");
        list->setCurrentItem(list->findItems("Dorian", Qt::MatchExactly).front());
        snapshot(dialog, "scale-dialog");
        dialog.reject();
    });
    window.findChild<QPushButton*>("cmdScale")->click();
    EXPECT_EQ(window.settings().scaleType, music::ScaleType::Major) << "Cancel changes nothing";
}

TEST_F(Setup, TheFretboardViewShowsTheQuestionAndTheAnswers)
{
    // Written before the window exists, since settingsRestore reads it. The view is on from the
    // start, so triggering its action at the end of the test turns it off.
    QSettings().setValue("Guitar/FretboardView", true);
    MainWindow window;
    window.settingsRestore();
    window.resize(875, 700);
    window.show();
    FretboardWidget* board = window.fretboardView();
    ASSERT_TRUE(board->isVisibleTo(&window));
    EXPECT_FALSE(window.staff()->isVisibleTo(&window));

    QuestionFlow& flow = window.questionFlow();
    flow.tick();
    ASSERT_TRUE(window.currentGame()->expectedNote());
    const auto* prompt = window.findChild<QLabel*>("lblQuestionNoteName");
    EXPECT_TRUE(prompt->text().contains(" on ") || prompt->text().contains("in your box"))
        << "the question says where: " << prompt->text().toStdString();
    const music::Note asked = *window.currentGame()->expectedNote();
    // A semitone is one fret, so adding 1 to the asked MIDI number, say 48 to 49, makes the
    // mistake the message must describe.
    const music::Note wrong = music::noteFromMidi(asked.midi + 1, 0);
    flow.onNoteDetected(PlayedNote{wrong, NoteOrigin::Midi});
    // The played note is on the board as soon as it is detected; the message is checked after the
    // next tick, when the flow has judged it.
    ASSERT_TRUE(board->answerNote().has_value());
    EXPECT_FALSE(board->answerNote()->positions.empty()) << "the played note is placed on the neck";
    flow.tick();
    EXPECT_EQ(board->message().toStdString(), "That was " + wrong.name + ": one fret too high");
    // The scale's notes ringed in the box, the root marked, by degree.
    window.findChild<QAction*>("actionShowScale")->trigger();
    ASSERT_FALSE(board->scaleNotes().empty());
    const auto root = std::find_if(board->scaleNotes().begin(), board->scaleNotes().end(),
                                   [](const FretboardWidget::ScaleNote& n) { return n.root; });
    ASSERT_NE(root, board->scaleNotes().end());
    EXPECT_EQ(root->name, "1");
    snapshot(window, "window-fretboard");

    // Off again: the staff comes back and the game loses its guide.
    window.findChild<QAction*>("actionFretboardView")->trigger();
    EXPECT_FALSE(window.settings().fretboardView);
    EXPECT_TRUE(window.staff()->isVisibleTo(&window));
    EXPECT_EQ(window.currentGame()->fretboardGuide(), nullptr);
}

// Walks the window's own instrument list, so an instrument added there is covered without a change
// here. The first window ends on the guitar with a suggested box, and the second must restore that
// pair.
TEST_F(Setup, EveryInstrumentAndABoxCanBeChosenAndComeBackAfterARestart)
{
    {
        MainWindow window;
        window.settingsRestore();
        window.show();
        for (const InstrumentTuning& instrument : window.instrumentList().all()) {
            testsupport::whenOpen<InstrumentsDialog>(
                [id = instrument.id](InstrumentsDialog& dialog) {
                    auto* list = dialog.findChild<QListWidget*>("lstBuiltIn");
                    for (int i = 0; i < list->count(); ++i) {
                        // Rows are matched by the id in the item's user data, so the order of the
                        // list doesn't matter.
                        if (list->item(i)->data(Qt::UserRole).toInt() == id)
                            list->setCurrentRow(i);
                    }
                    dialog.onOkClicked();
                });
            window.findChild<QPushButton*>("cmdInstrument")->click();
            EXPECT_EQ(window.settings().instrumentId, instrument.id) << instrument.name;
            const auto [low, high] = Instruments::range(instrument);
            if (instrument.id != 0) { // the guitar was chosen already: its box stays
                EXPECT_EQ(window.settings().box.fromNote, low)
                    << instrument.name << ": the whole instrument to begin with";
                EXPECT_EQ(window.settings().box.toNote, high) << instrument.name;
            }
            window.questionFlow().tick();
            ASSERT_TRUE(window.currentGame()->expectedNote()) << instrument.name;
            const auto asked = window.currentGame()->expectedNote()->midi;
            EXPECT_GE(asked, low) << instrument.name << ": the next question follows";
            EXPECT_LE(asked, high) << instrument.name;
            // Lets the question go unanswered, so the next pass can pose one for its own
            // instrument.
            window.questionFlow().skipQuestion();
        }

        // Back to the guitar, and its first suggested box.
        testsupport::whenOpen<InstrumentsDialog>([](InstrumentsDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("lstBuiltIn");
            list->setCurrentItem(
                list->findItems("Guitar (standard tuning)", Qt::MatchExactly).front());
            dialog.onOkClicked();
        });
        window.findChild<QPushButton*>("cmdInstrument")->click();
        testsupport::whenOpen<Boxes>([](Boxes& dialog) {
            // value(1) gives an empty string when the list is too short, so a missing suggestion
            // shows as a failed comparison and not as an access past the end.
            EXPECT_EQ(dialog.suggestedBoxNames().value(1), "Frets: 0 to 4");
            auto* list = dialog.findChild<QListWidget*>("lstSuggested");
            list->setCurrentRow(1);
            snapshot(dialog, "boxes-dialog");
            dialog.onOkClicked();
        });
        window.findChild<QPushButton*>("cmdBox")->click();
        // 40 is the open low E string. The high E string, 64 when open, reaches 68 on fret 4, but
        // that is G sharp, which C major lacks, so the box ends on 67, G.
        EXPECT_EQ(window.settings().box, (music::Box{"Frets: 0 to 4", 40, 67, true}));
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    EXPECT_EQ(again.settings().instrumentId, 0);
    EXPECT_EQ(again.settings().box.name, "Frets: 0 to 4") << "the box chosen last comes back";
}

// What a store can name that is gone by the next start (a deleted instrument or tune, a mode
// or key from a damaged or imported file): the window falls back, and what it shows is what
// is played.
TEST_F(Setup, AStoredSetupThatNoLongerExistsFallsBackAndTheWindowShowsIt)
{
    QSettings store;
    store.setValue("GameMode", 42);
    store.setValue("Melodies/Tune", "user:99");
    // The most recent preset names an instrument that is gone; the one before, a key past seven
    // sharps; the oldest is whole.
    store.beginWriteArray("Presets");
    // The restore has to go back through the presets by last use: 3000 names instrument 1099,
    // which doesn't exist; 2000 has key 9, outside -7 to 7; 1000, with key -1 and notes 40 to 57,
    // is the first that can be used.
    const struct
    {
        int key, instrument;
        const char* box;
        int from, to;
        qint64 used;
    } presets[] = {{2, 1099, "Gone", 40, 64, 3000},
                   {9, 0, "Past seven", 40, 64, 2000},
                   {-1, 0, "Low", 40, 57, 1000}};
    for (int i = 0; i < 3; ++i) {
        store.setArrayIndex(i);
        store.setValue("keySignature", presets[i].key);
        store.setValue("scale", static_cast<int>(music::ScaleType::Major));
        store.setValue("instrument", presets[i].instrument);
        store.setValue("boxName", presets[i].box);
        store.setValue("fromNote", presets[i].from);
        store.setValue("toNote", presets[i].to);
        store.setValue("lastUsedMs", presets[i].used);
    }
    // Ending the array also records its size, as none was given at the start. The sync then writes
    // pending values out before the window reads the store.
    store.endArray();
    store.sync();

    MainWindow window;
    window.settingsRestore();
    window.show();
    // The setting and the combo box are checked as a pair, which catches a window that plays one
    // mode and shows another.
    EXPECT_EQ(window.settings().gameMode, GameMode::RandomNotes);
    EXPECT_EQ(window.findChild<QComboBox*>("cboGameMode")->currentData().toInt(), 0);
    EXPECT_TRUE(window.settings().gameOptions.melodyTune.empty());
    EXPECT_EQ(window.findChild<QComboBox*>("cboMelodyTune")->currentText(), "Random");
    EXPECT_EQ(window.settings().instrumentId, 0);
    EXPECT_EQ(window.settings().keyFifths, -1);
    EXPECT_EQ(window.settings().box.name, "Low");
    const QString line = window.findChild<QLabel*>("lblCurrentPreset")->text();
    // The brackets hold the box and key to a whole piece of text, so a longer key name can't pass
    // for F. The instrument is left open at the end because its name goes on.
    EXPECT_TRUE(line.contains(">Low<") && line.contains(">F<") && line.contains(">Guitar"))
        << line.toStdString();

    // The questions asked are of that setup: F major, E2 to A3.
    for (int i = 0; i < 20; ++i) {
        window.questionFlow().skipQuestion();
        window.questionFlow().tick();
        ASSERT_TRUE(window.currentGame()->expectedNote());
        const music::Note asked = *window.currentGame()->expectedNote();
        EXPECT_GE(asked.midi, 40);
        EXPECT_LE(asked.midi, 57);
        // The remainder is the note within the octave: B2 is 47 and 47 % 12 = 11, while B flat,
        // 46, gives 10 and is allowed.
        EXPECT_NE(asked.midi % 12, 11) << "B natural is not in F major";
    }
}

// "Best: N" stayed the previous setup's after the key, scale, box, instrument or preset changed
// while idle.
TEST_F(Setup, TheBestShownIsTheCurrentSetupsWhileIdle)
{
    QSettings().setValue("Session/Type", 1);
    MainWindow window;
    window.settingsRestore();
    window.show();
    highscores::record(testsupport::store(), window.currentHighScoreKey(), 540);
    auto* status = window.findChild<QLabel*>("lblGameStatus");
    // Clicks the sector that stands for the wanted key. A key without a sector would click nothing
    // and leave the old key, which the ASSERT after the first call rules out for -2.
    const auto chooseKey = [&](int fifths) {
        testsupport::whenOpen<KeyDialog>([fifths](KeyDialog& dialog) {
            auto* circle = dialog.findChild<CircleOfFifthsWidget*>("circleOfFifthsWidget");
            for (int sector = 0; sector < 13; ++sector)
                if (CircleOfFifthsWidget::sectorFifths(sector) == fifths)
                    QTest::mouseClick(circle, Qt::LeftButton, {},
                                      circle->sectorCentre(sector).toPoint());
            dialog.accept();
        });
        window.findChild<QPushButton*>("cmdKey")->click();
    };
    // Looks the score up under the key current at the moment of the call, so it has to be called
    // after the change. A setup without a score expects an empty label.
    const auto shown = [&] {
        const auto best = highscores::best(testsupport::store(), window.currentHighScoreKey());
        return best ? QString("Best: %1").arg(QLocale().toString(*best)) : QString();
    };
    chooseKey(-2);
    ASSERT_EQ(window.settings().keyFifths, -2);
    EXPECT_EQ(status->text(), shown());
    highscores::record(testsupport::store(), window.currentHighScoreKey(), 77);
    chooseKey(0);
    EXPECT_EQ(status->text(), shown());
    chooseKey(-2);
    // A literal, not shown(), so it also proves that the second visit to two flats finds the score
    // recorded on the first.
    EXPECT_EQ(status->text(), "Best: 77");
}
