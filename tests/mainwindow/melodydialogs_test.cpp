// The melody dialogs: the library listed with its headings, tunes added, copied, edited and
// deleted through the editor, the preview's timing, and a tune chosen for practice.

#include "dialogs/abctextedit.h"
#include "dialogs/melodiesdialog.h"
#include "dialogs/melodyedit.h"
#include "dialogs/melodypreview.h"
#include "mainwindow/mainwindow.h"
#include "storage/highscores.h"
#include "storage/melodies.h"

#include "snapshot.h"
#include "testsettings.h"
#include "dropfiles.h"
#include "tunefiles.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::whenOpen;

// Each test starts from a freshly reset settings store, so tunes or scores stored by one cannot
// reach the next. The dummy driver lets the dialogs and the main window set up sound without an
// audio device.
struct MelodyDialogs : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
};

// Reads the label as it stands without parsing anything, so the answer reflects the editor's last
// reading of the text.
QString statusOf(MelodyEdit& editor)
{
    return editor.findChild<QLabel*>("lblStatus")->text();
}

// Replaces the whole text and reads it at once. setPlainText alone leaves the status at the
// previous reading until the editor's delayed one runs, so a check straight after it would see old
// words.
void typeAbc(MelodyEdit& editor, const QString& text)
{
    editor.findChild<QPlainTextEdit*>("txtAbc")->setPlainText(text);
    editor.reparse();
}

// The blank lines matter: in ABC an empty line ends a tune. Each tune has its own title and key,
// so a mix-up between them would show.
const QString kThree =
    "X:1\nT:One\nK:C\nC D E|]\n\nX:2\nT:Two\nK:G\nG A B|]\n\nX:3\nT:Three\nK:F\nF G A|]\n";

} // namespace

TEST_F(MelodyDialogs, TheListHasItsHeadingsAndStartsOnTheFirstTune)
{
    MelodiesDialog dialog(testsupport::store(), nullptr, "");
    auto* list = dialog.findChild<QListWidget*>("lstTunes");
    ASSERT_EQ(list->count(), 11) << "the heading and ten tunes, no heading for the player's";
    EXPECT_EQ(list->item(0)->text(), "Built-in tunes");
    EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(dialog.selection()->id, "builtin:1");
    list->setCurrentRow(0);
    EXPECT_FALSE(dialog.selection()) << "a heading is no selection";
    EXPECT_FALSE(dialog.findChild<QPushButton*>("cmdEdit")->isEnabled())
        << "built-in tunes are not edited";
}

TEST_F(MelodyDialogs, ACopyAThreeTuneNewAndATwoTuneEditAreStoredAsTheEditorSays)
{
    MelodiesDialog dialog(testsupport::store(), nullptr, "builtin:7");
    ASSERT_EQ(dialog.selection()->id, "builtin:7");

    // A copy of Jingle Bells: its own lines and no title.
    whenOpen<MelodyEdit>([](MelodyEdit& editor) {
        EXPECT_EQ(editor.windowTitle(), "Copy Melody");
        EXPECT_TRUE(editor.findChild<QPlainTextEdit*>("txtAbc")->toPlainText().startsWith(
            "X:7\nT:Jingle Bells"));
        EXPECT_TRUE(editor.findChild<QLineEdit*>("txtTitle")->text().isEmpty());
        EXPECT_EQ(statusOf(editor), "\"Jingle Bells\" in G major, 26 notes.");
        auto* keys = editor.findChild<QComboBox*>("cboKey");
        EXPECT_EQ(keys->itemText(0), "As written (G major)");
        EXPECT_EQ(keys->count(), 15);
        keys->setCurrentIndex(keys->findData(2));
        editor.accept();
    });
    dialog.findChild<QPushButton*>("cmdCopy")->click();
    auto* list = dialog.findChild<QListWidget*>("lstTunes");
    ASSERT_EQ(list->count(), 13);
    EXPECT_EQ(list->item(11)->text(), "Your tunes");
    EXPECT_EQ(dialog.selection()->id, "user:1") << "the copy is selected";
    EXPECT_EQ(melodies::displayName(*dialog.selection()), "Jingle Bells (D major)");

    // Three tunes pasted into a new melody become three.
    whenOpen<MelodyEdit>([](MelodyEdit& editor) {
        typeAbc(editor, kThree);
        EXPECT_EQ(
            statusOf(editor),
            "3 tunes: each will be added as a melody of its own, with its own title and key.");
        EXPECT_FALSE(editor.findChild<QLineEdit*>("txtTitle")->isEnabled());
        EXPECT_FALSE(editor.findChild<QComboBox*>("cboKey")->isEnabled());
        testsupport::snapshot(editor, "melody-edit-three");
        editor.accept();
    });
    dialog.findChild<QPushButton*>("cmdNew")->click();
    EXPECT_EQ(melodies::loadUser(testsupport::store()).size(), 4u);
    EXPECT_EQ(dialog.selection()->tune.title, "Three") << "the last added is selected";

    // Editing with two tunes keeps the first.
    whenOpen<MelodyEdit>([](MelodyEdit& editor) {
        typeAbc(editor, "X:1\nT:First\nK:C\nC D|]\n\nX:2\nT:Second\nK:C\nE F|]\n");
        EXPECT_EQ(statusOf(editor), "\"First\" in C major, 2 notes. There are 2 tunes here, but "
                                    "only this first one is kept.");
        editor.accept();
    });
    dialog.findChild<QPushButton*>("cmdEdit")->click();
    const auto stored = melodies::loadUser(testsupport::store());
    EXPECT_EQ(stored.back().abc.find("Second"), std::string::npos) << "only the first tune's lines";
    EXPECT_EQ(dialog.selection()->tune.title, "First");

    // Nothing readable: OK stays disabled.
    whenOpen<MelodyEdit>([](MelodyEdit& editor) {
        typeAbc(editor, "T:Only a title");
        EXPECT_EQ(statusOf(editor), "No notes yet.");
        EXPECT_FALSE(
            editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        editor.reject();
    });
    dialog.findChild<QPushButton*>("cmdNew")->click();
    EXPECT_EQ(melodies::loadUser(testsupport::store()).size(), 4u);
}

// OK used a reading of the text up to 300 ms old: clearing the text, or pasting a second tune,
// and pressing OK at once stored an empty tune or two tunes as one.
TEST_F(MelodyDialogs, OkKeepsWhatTheTextSaysAtThatMoment)
{
    {
        MelodyEdit editor(nullptr, MelodyEdit::New, {});
        typeAbc(editor, "X:1\nT:One\nK:C\nC D E|]\n");
        // No reparse here, so the editor's last reading still holds one tune. If accept() relied
        // on it, the result would have 1 entry and not 3.
        editor.findChild<QPlainTextEdit*>("txtAbc")->setPlainText(kThree); // pasted, not yet read
        editor.accept();
        // MelodyEdit has a result() of its own that returns the tunes and hides the one in
        // QDialog, so the dialog's exit code needs the qualified name.
        EXPECT_EQ(editor.QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(editor.result().size(), 3u) << "three tunes pasted are three";
    }
    {
        MelodyEdit editor(nullptr, MelodyEdit::New, {});
        typeAbc(editor, "X:1\nT:One\nK:C\nC D E|]\n");
        editor.findChild<QPlainTextEdit*>("txtAbc")->clear();
        editor.accept();
        EXPECT_NE(editor.QDialog::result(), QDialog::Accepted) << "an empty text is not kept";
        EXPECT_TRUE(editor.result().empty());
        // The status was last set for a tune with notes, so this text shows that accept() read the
        // emptied box again before refusing.
        EXPECT_EQ(statusOf(editor), "No notes yet.");
    }
}

TEST_F(MelodyDialogs, DeletingATuneDeletesItsHighScores)
{
    const std::string id =
        melodies::addUser(testsupport::store(), {"", "Mine", "X:1\nK:C\nC D E|]\n", std::nullopt});
    GameOptions o;
    o.melodyTune = id;
    const int option = highscores::modeOption(GameMode::Melodies, o);
    for (int size : {5, 10, 20})
        highscores::record(testsupport::store(),
                           {static_cast<int>(GameMode::Melodies), option, 1, size, 0, 0, 0, 0, 0},
                           50);
    ASSERT_EQ(highscores::countForMelody(testsupport::store(), id), 3);
    MelodiesDialog dialog(testsupport::store(), nullptr, id);
    QString asked;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->findChild<QLabel*>("lblDetail")->text();
        box->done(QMessageBox::Ok);
    });
    dialog.findChild<QPushButton*>("cmdDelete")->click();
    EXPECT_EQ(
        asked,
        "Do you want to delete \"Mine (C major)\"?\n\nIts 3 high scores will also be deleted.");
    EXPECT_TRUE(melodies::loadUser(testsupport::store()).empty());
    EXPECT_EQ(highscores::countForMelody(testsupport::store(), id), 0);
}

TEST_F(MelodyDialogs, ThePreviewKeepsTheTunesRhythmAndStopsAtOnce)
{
    MelodiesDialog dialog(testsupport::store(), nullptr, "");
    auto* preview = dialog.findChild<MelodyPreview*>();
    ASSERT_NE(preview, nullptr);
    const abc::Tune quarters = abc::parse("X:1\nQ:1/4=120\nL:1/4\nK:C\nC D E|]\n").tunes.front();
    preview->show(quarters);
    EXPECT_EQ(preview->startsMs(), (std::vector<std::int64_t>{0, 500, 1000}));
    EXPECT_EQ(preview->durationsMs(), (std::vector<int>{500, 500, 500}));
    auto* play = dialog.findChild<QPushButton*>("cmdPlay");
    play->click();
    EXPECT_TRUE(preview->isPlaying());
    EXPECT_EQ(play->text(), "Stop");
    play->click();
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_EQ(play->text(), "Play");
}

TEST_F(MelodyDialogs, ATuneChosenInTheDialogIsPractised)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    whenOpen<MelodiesDialog>([](MelodiesDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lstTunes");
        list->setCurrentRow(9); // Amazing Grace
        testsupport::snapshot(dialog, "melodies-dialog");
        dialog.onPractiseClicked();
    });
    window.findChild<QAction*>("actionMelodies")->trigger();
    EXPECT_EQ(window.settings().gameMode, GameMode::Melodies);
    EXPECT_EQ(window.settings().gameOptions.melodyTune, "builtin:9");
    EXPECT_EQ(window.findChild<QComboBox*>("cboMelodyTune")->currentText(),
              "Amazing Grace (G major)");
}

// Pasting one megabyte-long line froze the window for minutes while the text box laid it out.
// A paste larger than a tune can be is refused before it reaches the box, with a word why.
TEST_F(MelodyDialogs, APasteLargerThanATuneCanBeIsRefusedWithAMessage)
{
    MelodyEdit editor(nullptr, MelodyEdit::New, {});
    auto* text = editor.findChild<QPlainTextEdit*>("txtAbc");
    typeAbc(editor, "X:1\nT:One\nK:C\nC D E|]\n");
    const QString before = text->toPlainText();
    // Three shapes of oversized text: a single line of over a million letters, a single line of
    // 40,000, and 80,000 repeats of 14 characters in short lines. The second is far under a
    // megabyte, so a limit on megabytes alone would let it through.
    for (const QString& huge : {QString("X:2\nK:C\n") + QString(1024 * 1024, QLatin1Char('C')),
                                QString("X:2\nK:C\n") + QString(40000, QLatin1Char('C')),
                                QString("X:2\nK:C\nCDEF|\n").repeated(80000)}) {
        QGuiApplication::clipboard()->setText(huge);
        // paste() takes the same route as a player's paste, whereas setPlainText, which typeAbc
        // uses, bypasses it.
        text->paste();
        EXPECT_EQ(text->toPlainText(), before) << huge.size() << " characters were pasted";
        EXPECT_TRUE(statusOf(editor).startsWith("That text is too long for a tune"))
            << statusOf(editor).toStdString();
    }
    // The leading newline leaves an empty line after the tune already there, so the pasted one
    // starts as a separate tune. The cursor is moved to the end first, since setPlainText leaves
    // it at the start.
    QGuiApplication::clipboard()->setText("\nX:2\nT:Two\nK:G\nG A B|]\n");
    text->moveCursor(QTextCursor::End);
    text->paste();
    EXPECT_TRUE(text->toPlainText().contains("T:Two")) << "a tune of a usual size is pasted";
}

// Each paste was measured by its own lines, so pastes that were each allowed built a line of
// a million characters at the end of one line, and every paste after froze the window longer.
// What the edit joins counts: before the cursor, after the selection, and typing too.
TEST_F(MelodyDialogs, NoRunOfEditsBuildsALineLongerThanATuneCanHold)
{
    MelodyEdit editor(nullptr, MelodyEdit::New, {});
    editor.show();
    auto* text = editor.findChild<QPlainTextEdit*>("txtAbc");
    typeAbc(editor, "X:1\nK:C\nC D E|]\n");
    const qsizetype limit = AbcTextEdit::kMaxLineChars;
    const QString chunk(limit - 100, QLatin1Char('C'));

    struct Case
    {
        const char* label;
        QString clipboard;
        int cursor; // where it is put: from the end of the text, back to its line's start
    };
    text->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(chunk);
    text->paste();
    ASSERT_TRUE(text->toPlainText().endsWith(chunk)) << "the first paste fits its line";
    const QString filled = text->toPlainText();
    for (const Case& c :
         {Case{"another at the end of the line", chunk, 0},
          Case{"a few more than the line has room for", QString(101, QLatin1Char('D')), 0},
          Case{"joining the line before its first break", QString(200, QLatin1Char('D')) + "\nE",
               0},
          Case{"joining what follows the cursor after its last break",
               "E\n" + QString(200, QLatin1Char('D')), limit - 100}}) {
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, c.cursor);
        text->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(c.clipboard);
        text->paste();
        EXPECT_EQ(text->toPlainText().size(), filled.size()) << c.label << ": it was pasted";
        EXPECT_TRUE(statusOf(editor).startsWith("That text is too long for a tune")) << c.label;
    }

    // Typing onto a line at its limit is refused the same way; a line break is let through.
    text->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(100, QLatin1Char('D')));
    text->paste();
    ASSERT_EQ(text->toPlainText().size(), filled.size() + 100) << "the line is filled to its limit";
    QTest::keyClicks(text, "G");
    EXPECT_FALSE(text->toPlainText().endsWith("G")) << "a letter typed onto a full line";
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "G");
    EXPECT_TRUE(text->toPlainText().endsWith("\nG")) << "a new line has room";
    // Replacing a selection frees what it held.
    text->moveCursor(QTextCursor::End);
    text->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
    QGuiApplication::clipboard()->setText(QString(limit, QLatin1Char('E')));
    text->paste();
    EXPECT_TRUE(text->toPlainText().endsWith(QString(limit, QLatin1Char('E'))))
        << "a line of just the limit is pasted in place of a short one";
}

// Files dropped on the Add dialog, on its text box or anywhere else on it, are read as tunes:
// the text box then holds their ABC for the player to check, a file that is no tune says why,
// and OK adds each tune. Dropping on the text box used to paste the files' paths.
TEST_F(MelodyDialogs, FilesDroppedOnTheAddDialogBecomeTunesToCheck)
{
    QTemporaryDir dir;
    // Writes by explicit size because MIDI data contains zero bytes. The file is closed when the
    // lambda returns, so its content is complete before anyone opens the path. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    auto file = [&](const QString& name, const std::string& content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
        return dir.filePath(name);
    };
    const auto tune = [](const char* abcText) { return abc::parse(abcText).tunes.front(); };
    const QString score =
        file("score.musicxml", testtunes::musicXmlFor(tune("X:1\nT:From a score\nK:G\nG A B|]\n")));
    const QString midi = file(
        "sequence.mid", testtunes::midiFileFor(tune("X:1\nT:From a sequencer\nK:C\nE G c|]\n")));
    // Begins with the MIDI tag but has no valid header after it, so the refusal has to name the
    // header.
    const QString broken = file("broken.mid", "MThd and nothing more");

    MelodyEdit editor(nullptr, MelodyEdit::New, {});
    editor.show();
    auto* text = editor.findChild<QPlainTextEdit*>("txtAbc");
    // A text box receives its drops on the viewport, not on the outer widget.
    EXPECT_TRUE(testsupport::dropFiles(text->viewport(), {score}));
    // The second drop lands outside the text box and mixes a good file with a broken one. The good
    // one must still be read, and its tune must join the one from the first drop instead of
    // replacing it.
    EXPECT_TRUE(testsupport::dropFiles(editor.findChild<QLabel*>("lblStatus"), {midi, broken}));

    const QString abcText = text->toPlainText();
    EXPECT_FALSE(abcText.contains(score)) << "the path was pasted";
    EXPECT_TRUE(abcText.contains("T:From a score")) << abcText.toStdString();
    EXPECT_TRUE(abcText.contains("T:From a sequencer")) << abcText.toStdString();
    EXPECT_TRUE(statusOf(editor).startsWith("2 tunes")) << statusOf(editor).toStdString();
    const QString files = editor.findChild<QLabel*>("lblFiles")->text();
    EXPECT_TRUE(files.contains("Read sequence.mid. Check the notes below")) << files.toStdString();
    EXPECT_TRUE(files.contains("\"broken.mid\" was not added: The MIDI header is damaged"))
        << files.toStdString();
    QApplication::processEvents(); // the layout makes room for the labels
    testsupport::snapshot(editor, "melody-from-files");

    editor.accept();
    const auto added = editor.result();
    ASSERT_EQ(added.size(), 2u);
    const auto first = melodies::toMelody(added[0]);
    const auto second = melodies::toMelody(added[1]);
    ASSERT_TRUE(first && second);
    // Middle C is 60, so G A B are 67, 69 and 71. In the second tune the lower-case c is an octave
    // above middle C, which gives 72. Matching numbers show the pitches survived the way from ABC
    // to file and back.
    EXPECT_EQ(first->tune.notes, (std::vector<int>{67, 69, 71}));
    EXPECT_EQ(second->tune.notes, (std::vector<int>{64, 67, 72}));
}
