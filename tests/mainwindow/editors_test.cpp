// The instrument and box editors in the running window: an instrument made by playing its
// strings, kept after a restart; a box whose ends are played; copies, refusals and deletion.

#include "dialogs/boxedit.h"
#include "dialogs/boxesdialog.h"
#include "dialogs/instrumentedit.h"
#include "dialogs/instrumentsdialog.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "storage/highscores.h"
#include "storage/instrumentinputs.h"
#include "storage/instruments.h"
#include "storage/preset.h"

#include "players.h"
#include "snapshot.h"
#include "answerdialogs.h"
#include "testsettings.h"
#include "whenopen.h"
#include "mainwindow/setupinuse.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::snapshot;
using testsupport::whenOpen;

using EditorsByEar = testplay::ByEarTest;

// Tests on this fixture play no sound. The driver hint is set in SetUp, before a test body builds
// its window, because SDL reads it when it opens audio. Tests that must hear notes use
// EditorsByEar instead.
struct Editors : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
};

using testsupport::answerMessage;

} // namespace

TEST_F(EditorsByEar, AFiveStringBassIsMadeByPlayingItsStringsAndComesBackAfterARestart)
{
    // Ordered from lowest to highest, the same order as the rows of the string list: row 0 is
    // tuned to 23 and row 4 to 43. The saved strings are later compared with this vector as a
    // whole, so order matters too.
    const std::vector<int> bass = {23, 28, 33, 38, 43}; // B0 E1 A1 D2 G2
    int made = -1;
    {
        // The first window lives in a block of its own, so it is closed and destroyed before the
        // second one restores the settings. Only the id in "made" is carried across; the rest must
        // come from the store.
        MainWindow window;
        window.settingsRestore();
        window.show();
        window.startListening();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !window.isCalibrating(); }, testplay::kBusyMachineMs));

        // Each handler is set before the click that opens its dialog, because that click returns
        // only after the dialog has closed. The editor's handler is therefore nested in the
        // chooser's, ahead of the click on cmdNew.
        whenOpen<InstrumentsDialog>([&](InstrumentsDialog& chooser) {
            whenOpen<InstrumentEdit>([&](InstrumentEdit& editor) {
                editor.findChild<QLineEdit*>("txtName")->setText("Five-string bass");
                editor.findChild<QComboBox*>("cboType")->setCurrentIndex(1);
                editor.findChild<QSpinBox*>("spnFrets")->setValue(24);
                auto* strings = editor.findChild<QListWidget*>("lstStrings");
                // Rows count from 0, so this is the sixth string. A new instrument opens with six,
                // and removing one leaves the five that a bass of this kind needs.
                strings->setCurrentRow(5);
                editor.findChild<QPushButton*>("cmdRemoveString")->click();
                ASSERT_EQ(strings->count(), 5);
                auto* listen = editor.findChild<QPushButton*>("cmdListen");
                for (int row = 0; row < 5; ++row) {
                    strings->setCurrentRow(row);
                    listen->click();
                    EXPECT_TRUE(strings->item(row)->text().endsWith("Listening...")) << row;
                    if (row == 0)
                        snapshot(editor, "instrument-edit-listening");
                    // The note is played until the editor stops listening by itself, which it does
                    // once it has accepted a pitch. The next row's click on cmdListen then starts
                    // a new round instead of interrupting this one.
                    EXPECT_TRUE(guitar->playUntil(bass[static_cast<std::size_t>(row)],
                                                  testaudio::kProgramFingerBass, 1.2,
                                                  [&] { return !editor.isListening(); }))
                        << "string " << row;
                }
                // The top of the range is the highest string plus the frets: 43 + 24 = 67, which
                // is G4. The bottom is the lowest open string, 23, which is B0.
                EXPECT_EQ(editor.findChild<QLabel*>("lblSummary")->text(),
                          "5 strings, range B0 to G4");
                snapshot(editor, "instrument-edit-bass");
                editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            chooser.findChild<QPushButton*>("cmdNew")->click();
            auto* mine = chooser.findChild<QListWidget*>("lstUser");
            ASSERT_NE(mine->currentItem(), nullptr) << "the new instrument is selected";
            EXPECT_EQ(mine->currentItem()->text(), "Five-string bass");
            chooser.onOkClicked();
        });
        window.findChild<QPushButton*>("cmdInstrument")->click();

        const InstrumentTuning& chosen =
            window.instrumentList().byId(window.settings().instrumentId);
        ASSERT_EQ(chosen.name, "Five-string bass");
        EXPECT_EQ(chosen.strings, bass);
        EXPECT_EQ(chosen.type, InstrumentType::BassGuitar);
        made = chosen.id;

        // Practise on it: a low note of its box, played on a bass.
        const int asked = testplay::expected(window);
        // The lowest open string is 23, so a smaller number cannot be a question for this bass.
        ASSERT_GE(asked, 23);
        // The spy is connected before the note sounds, so an early judgement is not missed. As
        // playUntil has already waited for the signal, judgement is then called with no waiting
        // time.
        QSignalSpy judged(&window, &MainWindow::noteJudged);
        guitar->playUntil(asked, testaudio::kProgramFingerBass, 1.2,
                          [&] { return !judged.isEmpty(); });
        EXPECT_EQ(testplay::judgement(judged, 0), AnswerResult::Completed) << "MIDI " << asked;
        window.close();
    }
    MainWindow again;
    again.settingsRestore();
    EXPECT_EQ(again.settings().instrumentId, made)
        << "the bass is still the instrument after a restart";
    EXPECT_EQ(again.instrumentList().byId(made).strings, bass);
}

TEST_F(Editors, CopiesGetNumberedNamesAndClashingNamesAreRefused)
{
    MainWindow window;
    window.settingsRestore();
    // Selects the built-in guitar, duplicates it and accepts the editor unchanged. The chooser is
    // then cancelled, yet the copy stays: accepting the editor saves it, whatever becomes of the
    // chooser.
    const auto copyGuitar = [&] {
        whenOpen<InstrumentsDialog>([&](InstrumentsDialog& chooser) {
            chooser.findChild<QListWidget*>("lstBuiltIn")
                ->setCurrentRow(
                    chooser.findChild<QListWidget*>("lstBuiltIn")
                        ->row(chooser.findChild<QListWidget*>("lstBuiltIn")
                                  ->findItems("Guitar (standard tuning)", Qt::MatchExactly)
                                  .first()));
            whenOpen<InstrumentEdit>([](InstrumentEdit& editor) {
                editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            chooser.findChild<QPushButton*>("cmdDuplicate")->click();
            chooser.reject();
        });
        window.findChild<QPushButton*>("cmdInstrument")->click();
    };
    copyGuitar();
    copyGuitar();
    // Ids from kFirstUserId upwards belong to instruments the user made, so the built-in ones are
    // left out. The first copy gets "(copy)", and the second, finding that name in use, gets
    // "(copy) 2".
    std::vector<std::string> names;
    for (const auto& i : window.instrumentList().all())
        if (i.id >= kFirstUserId)
            names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Guitar (standard tuning) (copy)",
                                               "Guitar (standard tuning) (copy) 2"}));

    // Renaming the second to the first's name in other letters is refused; nothing changes.
    const InstrumentTuning second = window.instrumentList().all().back();
    Preset store(testsupport::store(), window.instrumentList());
    QString refusal;
    whenOpen<InstrumentEdit>([&](InstrumentEdit& editor) {
        editor.findChild<QLineEdit*>("txtName")->setText("GUITAR (standard tuning) (COPY)");
        // The refusal is a message box that holds up onOkClicked until it is answered. The answer
        // must be queued beforehand: the zero timer fires inside the box's own event loop. Queued
        // after the call, it would never be reached.
        QTimer::singleShot(0, [&] { refusal = answerMessage(); });
        editor.onOkClicked();
        // A name of spaces only counts as no name. Its message is appended to the first, so the
        // count of titles further down must come to 2. The editor stays open after each refusal
        // and has to be rejected at the end.
        editor.findChild<QLineEdit*>("txtName")->setText("   ");
        QTimer::singleShot(0, [&] { refusal += "\n" + answerMessage(); });
        editor.onOkClicked();
        editor.reject();
    });
    InstrumentEdit editor(window, window.instrumentList(), second, InstrumentEdit::Edit, store,
                          &window);
    editor.exec();
    EXPECT_TRUE(refusal.contains("another instrument already has that name"))
        << refusal.toStdString();
    EXPECT_EQ(refusal.count("Can't Save Instrument"), 2) << refusal.toStdString();
    // Compared with the copy taken before the editor ran, so a change to any compared field, not
    // just the name, would show.
    EXPECT_EQ(window.instrumentList().byId(second.id), second);
}

TEST_F(Editors, DeletingAnInstrumentDeletesItsBoxesScoresProgressAndInput)
{
    MainWindow window;
    window.settingsRestore();
    InstrumentTuning mine = window.instrumentList().byId(0);
    mine.name = "Drop D";
    mine.strings.front() = 38;
    // The copy still carries the id of the guitar it was taken from. It must be given the new id,
    // or the editor below would be opened on the built-in instrument.
    const int id = window.instrumentList().addUserInstrument(testsupport::store(), mine);
    mine.id = id;
    Preset store(testsupport::store(), window.instrumentList());
    // Three boxes of an octave each, 40 to 52, 45 to 57 and 50 to 62, all filed under the new id.
    // They are the "3 saved boxes" of the question.
    for (const auto& [name, low] : {std::pair{"one", 40}, {"two", 45}, {"three", 50}})
        store.addBox({0, music::ScaleType::Major, id}, music::Box{name, low, low + 12, false});
    // One record of each other kind is stored under the same id. The question's closing sentence
    // counts only boxes and high scores; level progress and the chosen input are removed without
    // being listed there.
    highscores::record(testsupport::store(), HighScoreKey{0, 0, 1, 5, 0, 5, id, 40, 52}, 80);
    levelprogress::setLevelsPassed(testsupport::store(), {id, 0, 5, 40, 52}, 2);
    instrumentinputs::set(testsupport::store(), id, InstrumentInput{true, "Some keyboard"});

    QString asked;
    whenOpen<InstrumentEdit>([&](InstrumentEdit& editor) {
        // A stored keyboard that is not attached stays in the list, marked as such, so opening the
        // editor does not lose the choice.
        EXPECT_EQ(editor.findChild<QComboBox*>("cboInput")->currentText(),
                  "MIDI: Some keyboard (not connected)");
        QTimer::singleShot(0, [&] { asked = answerMessage(QMessageBox::Ok); });
        editor.findChild<QPushButton*>("cmdDelete")->click();
    });
    InstrumentEdit editor(window, window.instrumentList(), mine, InstrumentEdit::Edit, store,
                          &window);
    editor.exec();
    // The handler neither accepts nor rejects the editor, so exec returns only because a confirmed
    // deletion closes it.
    EXPECT_TRUE(editor.wasDeleted());
    EXPECT_TRUE(asked.endsWith("Do you want to delete instrument \"Drop D\"?\n\nIts 3 saved boxes "
                               "and 1 high score will also be deleted."))
        << asked.toStdString();
    EXPECT_EQ(window.instrumentList().find(id), nullptr);
    // A new Preset is built on the store, so the count shows what was really saved rather than
    // what the earlier object holds in memory.
    EXPECT_EQ(Preset(testsupport::store(), window.instrumentList()).countForInstrument(id), 0);
    EXPECT_EQ(highscores::countForInstrument(testsupport::store(), id), 0);
    EXPECT_EQ(levelprogress::countForInstrument(testsupport::store(), id), 0);
    EXPECT_FALSE(instrumentinputs::get(testsupport::store(), id));
}

TEST_F(EditorsByEar, ABoxIsMadeByPlayingItsEndsAndBecomesTheBoxInUse)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCalibrating(); }, testplay::kBusyMachineMs));

    whenOpen<Boxes>([&](Boxes& chooser) {
        whenOpen<BoxEdit>([&](BoxEdit& editor) {
            editor.findChild<QLineEdit*>("txtName")->setText("Low octave");
            auto* ok = editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            // A name alone is not enough: neither end has been given yet.
            EXPECT_FALSE(ok->isEnabled());
            editor.findChild<QPushButton*>("cmdListenFrom")->click();
            EXPECT_EQ(editor.findChild<QLineEdit*>("txtFrom")->text(), "Listening...");
            // Waits on the box's note and not on the end of listening, because this editor goes on
            // listening after a note. That is how 40 can replace 43 without a second click on
            // cmdListenFrom.
            const auto from = [&](int midi) {
                return guitar->playUntil(midi, testaudio::kProgramNylonGuitar, 1.0,
                                         [&] { return editor.box().fromNote == midi; });
            };
            EXPECT_TRUE(from(43)); // G2, then the one meant: the last counts
            EXPECT_TRUE(from(40));
            // Listening moves from the lower end to the upper one, so the 52 played next leaves
            // From at 40. The two fields then read E2 and E3.
            editor.findChild<QPushButton*>("cmdListenTo")->click();
            EXPECT_FALSE(ok->isEnabled()) << "not while listening";
            EXPECT_TRUE(guitar->playUntil(52, testaudio::kProgramNylonGuitar, 1.0,
                                          [&] { return editor.box().toNote == 52; }));
            EXPECT_EQ(editor.findChild<QLineEdit*>("txtFrom")->text(), "E2");
            EXPECT_EQ(editor.findChild<QLineEdit*>("txtTo")->text(), "E3");
            snapshot(editor, "box-edit");
            ok->click();
        });
        chooser.findChild<QPushButton*>("cmdNew")->click();
        chooser.onOkClicked();
    });
    window.findChild<QPushButton*>("cmdBox")->click();
    EXPECT_EQ(window.settings().box, (music::Box{"Low octave", 40, 52, false}));
    // Read back through a new Preset: the box must be stored under the key of the current
    // settings, and be the only one there.
    EXPECT_EQ(Preset(testsupport::store(), window.instrumentList())
                  .getBoxes(currentPresetKey(window.settings())),
              (std::vector<music::Box>{window.settings().box}));
}

// Runs one new editor per case against the same Preset, which already holds "Mine". Refused boxes
// must leave it unchanged, so only the accepted last case adds to it.
TEST_F(Editors, ABoxTooSmallBackwardsOrNamedLikeAnotherIsRefused)
{
    MainWindow window;
    window.settingsRestore();
    Preset store(testsupport::store(), window.instrumentList());
    store.addBox(currentPresetKey(window.settings()), music::Box{"Mine", 45, 60, false});
    // Turns a MIDI number into its frequency, with 69 as 440 Hz: 57 gives 220 Hz and 40 about 82.4
    // Hz. Pitches are handed straight to the editor, so no sound is needed.
    const auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    struct Case
    {
        const char* name;
        int from, to;
        const char* refusal; // empty: accepted
    };
    // From 40 to 51 is 11 semitones and is refused, while 40 to 52 is 12 and passes. The two name
    // clashes differ only in letter case: one is with a name from the list given to the editor,
    // the other with the stored "Mine".
    const Case cases[] = {
        {"Backwards", 52, 40, "Incorrect From/To Notes"},
        {"Too small", 40, 51, "Insufficient Range"},
        {"frets: 0 TO 4", 40, 52, "Name Already Used"},
        {"MINE", 40, 52, "Name Already Used"},
        {"An octave", 40, 52, ""},
    };
    for (const Case& c : cases) {
        QString refusal;
        whenOpen<BoxEdit>([&](BoxEdit& editor) {
            editor.findChild<QLineEdit*>("txtName")->setText(c.name);
            editor.findChild<QPushButton*>("cmdListenFrom")->click();
            editor.onPitchDetected(hz(c.from), {}, 0);
            editor.findChild<QPushButton*>("cmdListenTo")->click();
            editor.onPitchDetected(hz(c.to), {}, 0);
            // An accepted box shows no message, so an answer is queued only where a refusal is
            // expected.
            if (*c.refusal)
                QTimer::singleShot(0, [&] { refusal = answerMessage(); });
            editor.onOkClicked();
            // A refusal leaves the editor open, and exec would not return without this. An
            // accepted editor has already closed, and rejecting it then would overwrite the
            // Accepted result checked below.
            if (editor.isVisible())
                editor.reject();
        });
        BoxEdit editor(window, std::nullopt, store, currentPresetKey(window.settings()),
                       {"Entire Range (E2-G5)", "Frets: 0 to 4"}, &window);
        editor.exec();
        if (*c.refusal) {
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << c.name << ": " << refusal.toStdString();
        } else {
            EXPECT_EQ(editor.result(), QDialog::Accepted) << c.name;
        }
    }
    // Only the last was stored; editing it may keep its own name.
    EXPECT_EQ(store.getBoxes(currentPresetKey(window.settings())).size(), 2u);
    // This editor is never run; the name check works as soon as it is built. Given a box to edit,
    // it leaves that box's own name out of the comparison, in any letter case, but still finds
    // "Mine".
    BoxEdit again(window, music::Box{"An octave", 40, 52, false}, store,
                  currentPresetKey(window.settings()), {}, &window);
    EXPECT_FALSE(again.isNameTaken("an OCTAVE"));
    EXPECT_TRUE(again.isNameTaken("mine"));
}

// An input chosen in the editor for the instrument in use was stored but heard only after the
// instrument changed. It takes effect when the editor closes.
TEST_F(Editors, AnInputGivenToTheInstrumentInUseTakesEffectAtOnce)
{
    // The instrument and its box are stored before any window exists, because settingsRestore
    // takes the instrument to use from the most recent setup.
    Instruments instruments = testsupport::storedInstruments();
    InstrumentTuning mine = instruments.byId(0);
    mine.name = "Mine";
    const int id = instruments.addUserInstrument(testsupport::store(), mine);
    {
        Preset store(testsupport::store(),
                     instruments); // the most recent setup is this instrument's
        store.addBox({0, music::ScaleType::Major, id}, music::Box{"All", 40, 76, false});
        store.updateTimestamp({0, music::ScaleType::Major, id}, music::Box{"All", 40, 76, false});
        store.write();
    }
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    ASSERT_EQ(window.settings().instrumentId, id);
    ASSERT_FALSE(window.inputControl().isComputerKeyboardInUse());

    whenOpen<InstrumentsDialog>([&](InstrumentsDialog& chooser) {
        whenOpen<InstrumentEdit>([&](InstrumentEdit& editor) {
            auto* input = editor.findChild<QComboBox*>("cboInput");
            // findText gives -1 when there is no such entry, which would leave the combo box with
            // nothing selected; the next line catches that.
            input->setCurrentIndex(input->findText("MIDI: Computer Keyboard"));
            ASSERT_GE(input->currentIndex(), 0);
            editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        // No row is chosen first: the chooser opens with the instrument in use selected, so
        // cmdEdit acts on that one.
        chooser.findChild<QPushButton*>("cmdEdit")->click();
        chooser.onOkClicked();
    });
    window.findChild<QPushButton*>("cmdInstrument")->click();
    // Storing the input and listening to it are checked apart. The chooser is accepted with the
    // same instrument as before, so the switch to the keyboard cannot depend on the id having
    // changed.
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), id),
              (InstrumentInput{true, "Computer Keyboard"}));
    EXPECT_TRUE(window.inputControl().isComputerKeyboardInUse())
        << "the keyboard is heard now, not after a change of instrument";
    window.settings().useMidiInput = false;
}
