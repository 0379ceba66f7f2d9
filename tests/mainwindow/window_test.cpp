// The window's layout and commands: shortcuts, the mode chooser, restored controls, themes.

#include "listening/audiocapture.h"
#include "listening/listeningpipeline.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "storage/answerhistory.h"
#include "storage/appsettings.h"
#include "storage/instrumentinputs.h"
#include "widgets/pagestack.h"
#include "widgets/scorewidget.h"

#include <SDL3/SDL_hints.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "players.h"
#include "snapshot.h"
#include "testsettings.h"

namespace {

// A global because qInstallMessageHandler() takes a plain function, which has no object or capture
// to write into. It keeps its contents between tests, so it is cleared before use.
QStringList g_messages;

// Takes messages of every level and keeps the text alone. While it is installed they are collected
// here and not printed.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// The common start of the window tests: reset settings and an SDL driver that needs no sound card,
// both in place before a test builds its MainWindow. Tests that depend on stored values write them
// before settingsRestore(), which reads them.
struct Window : ::testing::Test
{
    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }

    // Gives the tests the short name snapshot(). It takes any widget, so a bare panel can be
    // pictured as well as the window.
    static void snapshot(QWidget& window, const char* name) { testsupport::snapshot(window, name); }
};

} // namespace

TEST_F(Window, ShortcutsTriggerTheirCommands)
{
    // Ear training, with a question posed: every command here is offered as it would be to a
    // player, so a command wrongly disabled fails to trigger.
    QSettings().setValue("GameMode", static_cast<int>(GameMode::EarTraining));
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.activateWindow();
    // Qt matches shortcuts only in the active window, so keys sent before activation would trigger
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case
    {
        const char* action;
        QKeySequence keys;
    };
    // Order matters: replay needs the question that skip drops, so it comes first, and quit is
    // last. The quit key is the platform's own, or Ctrl+Q where the platform defines none.
    const Case cases[] = {
        {"actionReplayQuestion", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"actionSkipQuestion", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"actionShowScale", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"actionShowNoteName", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"action_Quit", QKeySequence::keyBindings(QKeySequence::Quit)
                            .value(0, QKeySequence(Qt::CTRL | Qt::Key_Q))},
    };
    // Poses the question. Without one, replay and skip would have nothing to act on.
    window.questionFlow().tick();
    ASSERT_TRUE(window.currentGame()->question());
    for (const auto& c : cases) {
        auto* action = window.findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr) << c.action;
        EXPECT_TRUE(action->isEnabled()) << c.action;
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(&window, c.keys);
        // Exactly one: a key shared by two actions is ambiguous in Qt and triggers neither, which
        // would show here as 0.
        EXPECT_EQ(triggered.count(), 1) << c.action;
    }
    EXPECT_FALSE(window.currentGame()->question()) << "skipping dropped the question";
    EXPECT_TRUE(window.settings().showScale);

    g_messages.clear();
    // The earlier handler is put back after the three key presses and before any check, so a
    // failing check cannot leave the collector installed.
    const auto previous = qInstallMessageHandler(collect);
    QTest::keyClick(&window, Qt::Key_F12);
    QTest::keyClick(&window, Qt::Key_F12);
    QTest::keySequence(&window, MainWindow::kDiagnosticsShortcut);
    qInstallMessageHandler(previous);
    // count() compares whole messages, so other lines logged meanwhile do not matter. Each press
    // of F12 must leave one mark.
    EXPECT_EQ(g_messages.count("===== MARK ====="), 2);
    EXPECT_TRUE(window.isVerboseDiagnostics());
    EXPECT_TRUE(window.findChild<QLabel*>("lblDiagnostics")->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QAction*>("actionExtraDiagnostics")->isChecked());
}

TEST_F(Window, EveryCommandHasItsShortcut)
{
    // The menus' keys, as the table of commands gives them.
    MainWindow window;
    // Not every platform defines a key for preferences. Where the list of bindings is empty,
    // Ctrl+comma is expected.
    const QKeySequence preferences = QKeySequence::keyBindings(QKeySequence::Preferences).isEmpty()
                                         ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                         : QKeySequence(QKeySequence::Preferences);
    const std::pair<const char*, QKeySequence> table[] = {
        {"actionStartSession", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"actionReplayQuestion", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"actionSkipQuestion", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"actionMelodies", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {"actionInstrument", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"actionKey", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"actionScale", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actionBox", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"actionPresets", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"actionComputerKeyboard", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
        {"actionFretboardView", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {"actionShowScale", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"actionShowNoteName", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"actionOpen_Settings", preferences},
    };
    for (const auto& [name, keys] : table) {
        const auto* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), keys) << name;
    }
}

TEST_F(Window, ModeChooserListsEveryModeAndOffersThoseThatArePlayable)
{
    MainWindow window;
    window.settingsRestore();
    auto* modes = window.findChild<QComboBox*>("cboGameMode");
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->count(), kGameModeCount);
    EXPECT_EQ(modes->itemText(10), "Rhythm");
    EXPECT_EQ(modes->itemText(0), "Random notes");
    EXPECT_EQ(modes->itemText(1), "Step by step");
    EXPECT_EQ(modes->itemText(3), "Echo");
    // Whether a single entry is enabled is known to the item model, not to the combo box. The cast
    // gives null if the box has another kind of model.
    const auto* model = qobject_cast<QStandardItemModel*>(modes->model());
    for (int i = 0; i < modes->count(); ++i)
        EXPECT_TRUE(model->item(i)->isEnabled())
            << modes->itemText(i).toStdString() << " is playable";

    // Changing the index runs the handler at once, so the setting, the page of options and the
    // range of questions can be checked straight away.
    modes->setCurrentIndex(4); // Intervals
    EXPECT_EQ(window.settings().gameMode, GameMode::Intervals);
    EXPECT_EQ(window.findChild<PageStack*>("stackGameModeOptions")->currentWidget()->objectName(),
              "pageIntervals");
    // 48 is the MIDI number of the C an octave below middle C, which is 60.
    EXPECT_EQ(window.currentQuestionScope().lowMidi, 48);
}

TEST_F(Window, RestoringSettingsSetsTheControlsWithoutRunningTheirHandlers)
{
    QSettings store;
    // Outside the control's range on purpose: 12 must come back as 8, both in the spin box and,
    // after closing, in the store.
    store.setValue("Echo/StartLength", 12);
    // The time limit is stored in milliseconds but shown as a choice from a list: 4000 must select
    // the entry at index 1.
    store.setValue("StepByStep/TimeLimitMs", 4000);
    store.setValue("GameMode", 7);
    store.setValue("Session/Type", 1);
    store.setValue("Session/SetSize", 35);
    store.sync();

    MainWindow window;
    window.currentGame()->nextQuestion(window.currentQuestionScope());
    window.settingsRestore();
    EXPECT_EQ(window.findChild<QSpinBox*>("spnEchoStart")->value(), 8);
    EXPECT_EQ(window.findChild<QComboBox*>("cboStepTime")->currentIndex(), 1);
    EXPECT_EQ(window.findChild<QComboBox*>("cboGameMode")->currentText(), "Note hunt");
    EXPECT_EQ(window.findChild<QComboBox*>("cboSession")->currentIndex(), 1);
    EXPECT_EQ(window.findChild<QSpinBox*>("spnSetSize")->value(), 35);
    EXPECT_TRUE(window.findChild<QAction*>("actionStartSession")->isEnabled())
        << "a set of questions can start";

    // Closing writes the settings, so the store can be read right after.
    window.close();
    EXPECT_EQ(QSettings().value("Echo/StartLength").toInt(), 8)
        << "the clamped value is what is saved";
    EXPECT_TRUE(QSettings().contains("window/geometry"));
}

TEST_F(Window, LightAndDarkThemes)
{
    EXPECT_EQ(MainWindow::lightPalette().color(QPalette::Window), QColor("#F0F0F0"));
    EXPECT_EQ(MainWindow::darkPalette().color(QPalette::Window), QColor("#2D2D2D"));
    EXPECT_EQ(MainWindow::darkPalette().color(QPalette::Disabled, QPalette::Text),
              QColor("#787878"));

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.currentGame()->nextQuestion(window.currentQuestionScope());
    // Lets the event loop lay out and paint the window before it is pictured.
    QTest::qWait(50);
    snapshot(window, window.colourTheme() == ColourTheme::Dark ? "window-dark" : "window-light");
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor disabled = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_NE(text, disabled) << "disabled texts are softened";

    // The desktop switches theme while the program runs: the window follows what the system
    // says now, not the palette it set itself before.
    QApplication::setPalette(MainWindow::darkPalette());
    // sendEvent() delivers at once and does not take the event over, so it can live on the stack
    // and the result can be checked on the next line.
    QEvent change(QEvent::ThemeChange);
    QApplication::sendEvent(&window, &change);
    EXPECT_EQ(window.colourTheme(), ColourTheme::Light) << "this test platform's desktop is light";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#F0F0F0"));
}

TEST_F(Window, ALongPromptShrinksInPointStepsButNoFurtherThanSixtyPercent)
{
    MainWindow window;
    window.settingsRestore();
    window.resize(900, 700);
    window.show();
    auto* prompt = window.findChild<QLabel*>("lblQuestionNoteName");
    ASSERT_NE(prompt, nullptr);
    // The signal is emitted by hand to put a chosen text in the label without a question that has
    // it. The second argument marks a waiting prompt.
    emit window.questionFlow().promptChanged("Play C4", false);
    // The reference size, taken from a prompt short enough to need no shrinking.
    const double base = prompt->font().pointSizeF();

    emit window.questionFlow().promptChanged(
        QString("Play the note a major third above the one you hear").repeated(2), false);
    const double shrunk = prompt->font().pointSizeF();
    EXPECT_LT(shrunk, base);
    EXPECT_GE(shrunk, base * 0.6);
    // The difference from the base must be a whole number. With a base of 24, 21 passes (round(-3)
    // + 24 = 21), while 21.5 fails (round(-2.5) + 24 = 21).
    EXPECT_EQ(shrunk, std::round(shrunk - base) + base) << "whole points below the base";

    emit window.questionFlow().promptChanged(QString("x").repeated(2000), false);
    // The lower limit itself is not rounded to a whole point: a base of 24 would stop at 14.4.
    EXPECT_DOUBLE_EQ(prompt->font().pointSizeF(), base * 0.6);
    EXPECT_FALSE(prompt->font().italic());
    emit window.questionFlow().promptChanged("Waiting", true);
    EXPECT_TRUE(prompt->font().italic()) << "a waiting prompt is in italics";
}

TEST_F(Window, AnInstrumentsMidiKeyboardThatIsGoneFallsBackToAudioAndSaysSo)
{
    // No such keyboard exists, so the stored choice of MIDI cannot be met when it is applied.
    instrumentinputs::set(testsupport::store(), 0, InstrumentInput{true, "Keyboard That Left"});
    MainWindow window;
    window.settingsRestore();
    window.inputControl().applyForInstrument(window.settings().instrumentId);
    EXPECT_FALSE(window.settings().useMidiInput);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              "MIDI device \"Keyboard That Left\" not found, so listening to audio input");

    // An audio choice of its own is applied: here, the default device by its name.
    const std::string device = window.listening().audioSource().getDeviceName();
    instrumentinputs::set(testsupport::store(), 0, InstrumentInput{false, device});
    // Set to another name first, so that the check below passes only if applyForInstrument()
    // really brings in the stored device.
    window.settings().audioDeviceName = "Elsewhere";
    window.inputControl().applyForInstrument(window.settings().instrumentId);
    EXPECT_EQ(window.inputControl().currentInput(), (InstrumentInput{false, device}));
    EXPECT_TRUE(window.isCalibrating()) << "a new device's noise floor is measured";
}

// A practice history that cannot be read is set aside with a word in the status bar, and the
// window goes on with a new one. The answer stored has no question notes: an empty text was once
// bound as NULL, refused, and held up every answer after it.
TEST_F(Window, AnUnreadablePracticeHistoryIsSetAsideAndSaidSo)
{
    const QString path = AnswerHistory::defaultPath();
    // Opening a file for writing does not create its folder, which may not be there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    // Closed before the window is built, so the unreadable bytes are on the disk when the history
    // is opened.
    file.close();
    MainWindow window;
    window.settingsRestore();
    // The message is waited for, up to 5 seconds, and not expected at once. On failure the text
    // that did stand in the bar is printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window.statusBar()->currentMessage().startsWith(
                "The practice history could not be read, so a new one was started");
        },
        5000))
        << window.statusBar()->currentMessage().toStdString();
    history::Answer answer;
    answer.instrument = "0";
    window.answerHistory().record(answer);
    // Exactly one answer: the new history takes writes and holds nothing from the file set aside.
    EXPECT_EQ(window.answerHistory().read({}).size(), 1u);
    // Removes the copies set aside, which would otherwise pile up from run to run. entryList()
    // gives bare names, so the folder is put back in front of each.
    for (const QString& name :
         QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("history-damaged-*")}))
        QFile::remove(QFileInfo(path).dir().filePath(name));
}

TEST_F(Window, RestoringTheSameModeKeepsTheRunningQuestion)
{
    MainWindow window;
    // The question is posed before the settings are restored, so there is something for the
    // restoring to lose.
    window.questionFlow().tick();
    ASSERT_TRUE(window.currentGame()->question());
    const Game* before = window.currentGame();
    window.settingsRestore();
    // The same object must still be there, not merely a game of the same mode. The next check adds
    // that its question survived too.
    EXPECT_EQ(window.currentGame(), before) << "the game was rebuilt";
    EXPECT_TRUE(window.currentGame()->question());
}

TEST_F(Window, ADeviceFoundUnderAChangedNameIsSavedUnderItForEveryInstrument)
{
    MainWindow window; // audio is started: the devices can be listed
    const auto names = AudioCapture::recordingDeviceNames();
    // Must stop the test here: front() on an empty list is undefined.
    ASSERT_FALSE(names.empty());
    // Differs from the real name in case and outer spaces only: a device "Mic" would be stored as
    // "  MIC ".
    const QString loose = "  " + QString::fromStdString(names.front()).toUpper() + " ";
    QSettings().setValue("audio/deviceName", loose);
    instrumentinputs::set(testsupport::store(), 3, InstrumentInput{false, loose.toStdString()});
    // The same text is stored for a MIDI choice, to show that only audio choices are rewritten to
    // the name found.
    instrumentinputs::set(testsupport::store(), 4, InstrumentInput{true, loose.toStdString()});
    window.settingsRestore();
    EXPECT_EQ(window.settings().audioDeviceName, names.front());
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 3)->device, names.front());
    EXPECT_EQ(instrumentinputs::get(testsupport::store(), 4)->device, loose.toStdString())
        << "a MIDI choice is another device";
}

// The wrong-note red on the dark theme (#B40000 on #2D2D2D) read at about 2:1. Every verdict's
// colour is at least 4.5:1 against its theme's window and base colours.
namespace {

// The contrast ratio of two colours, as the accessibility guidelines measure it.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel is first made linear, by a plain division near black and a
    // power curve above, and then weighted. The weights add up to 1, so white gives 1 and black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter, and 0.05
    // keeps black from dividing by zero. Results run from 1 to 21. For #B40000 on #2D2D2D the
    // luminances are about 0.097 and 0.026, giving 0.147 / 0.076, about 1.9.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most any pixel of `area` stands out from `against`.
double mostContrast(const QImage& image, QRect area, const QColor& against)
{
    // 1.0 is the ratio of a colour to itself, the lowest there is, so an empty area also returns
    // 1.0.
    double most = 1.0;
    // bottom() and right() of a QRect are its last row and column, not one past them, hence <=.
    // The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, contrast(image.pixelColor(x, y), against));
    return most;
}

} // namespace

// In the dark theme a check box's edge stood 1.2:1 from the window, all but invisible.
TEST_F(Window, CheckAndRadioMarksReadInBothThemes)
{
    MainWindow window;
    for (const ColourTheme theme : {ColourTheme::Light, ColourTheme::Dark}) {
        // This sets the application's palette, which the panel below takes on, so it has to come
        // before the panel is made and the palette is read.
        window.applyColourTheme(theme);
        const QPalette palette = QApplication::palette();
        const char* name = theme == ColourTheme::Dark ? "dark" : "light";
        // A new panel for each theme. It owns the buttons and the layout made in the loop, which
        // are destroyed with it.
        QWidget panel;
        panel.setAutoFillBackground(true);
        auto* unchecked = new QCheckBox("Weak spots", &panel);
        auto* checked = new QCheckBox("Hide notes", &panel);
        checked->setChecked(true);
        auto* radio = new QRadioButton("Microphone", &panel);
        auto* chosen = new QRadioButton("Computer keyboard", &panel);
        chosen->setChecked(true);
        auto* column = new QVBoxLayout(&panel);
        for (QWidget* w : std::initializer_list<QWidget*>{unchecked, checked, radio, chosen})
            column->addWidget(w);
        panel.show();
        // Lets the layout place the buttons; their positions are used below to find the marks in
        // the picture.
        QApplication::processEvents();
        // The rectangles below are in widget coordinates, which match the pixels of this image at
        // a device pixel ratio of 1.
        const QImage image = panel.grab().toImage();
        snapshot(panel, QString("indicators-%1").arg(name).toUtf8().constData());
        for (QAbstractButton* button :
             std::initializer_list<QAbstractButton*>{unchecked, checked, radio, chosen}) {
            QStyleOptionButton option;
            option.initFrom(button);
            const bool isRadio = qobject_cast<QRadioButton*>(button) != nullptr;
            // The style gives the mark's rectangle in the button's own coordinates, so it is moved
            // by the button's position in the panel: (0, 2) in a button at (9, 40) becomes (9,
            // 42).
            const QRect indicator = button->style()
                                        ->subElementRect(isRadio ? QStyle::SE_RadioButtonIndicator
                                                                 : QStyle::SE_CheckBoxIndicator,
                                                         &option, button)
                                        .translated(button->pos());
            // One pixel that stands out enough is sufficient, and the edge provides it even when
            // the box is empty. 3:1 is what the accessibility guidelines ask of parts that are not
            // text.
            EXPECT_GE(mostContrast(image, indicator, palette.color(QPalette::Window)), 3.0)
                << name << ": the edge of " << button->text().toStdString();
            if (button->isChecked()) {
                // Three pixels are taken off each side so that the edge cannot stand in for the
                // mark: a 13 by 13 indicator leaves 7 by 7. What remains is measured against the
                // base colour, not the window's.
                EXPECT_GE(mostContrast(image, indicator.adjusted(3, 3, -3, -3),
                                       palette.color(QPalette::Base)),
                          3.0)
                    << name << ": the mark of " << button->text().toStdString();
            }
        }
    }
}

TEST_F(Window, EveryVerdictColourReadsOnItsThemesBackgrounds)
{
    for (const ColourTheme theme : {ColourTheme::Light, ColourTheme::Dark}) {
        // The palettes come from static functions, so all 12 pairs (2 themes, 3 verdicts, 2
        // backgrounds) are checked without building a window.
        const QPalette palette =
            theme == ColourTheme::Dark ? MainWindow::darkPalette() : MainWindow::lightPalette();
        for (const NoteVerdict verdict :
             {NoteVerdict::Right, NoteVerdict::Wrong, NoteVerdict::Neutral})
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
                EXPECT_GE(contrast(MainWindow::verdictColour(verdict, theme), palette.color(role)),
                          4.5)
                    << (theme == ColourTheme::Dark ? "dark" : "light") << " verdict "
                    << static_cast<int>(verdict) << " role " << role;
    }
}

// A wrong key tapped and let go at once left nothing on the staff to read; a right answer in
// endless play left no count. Both stay until the next question.
TEST_F(Window, AWrongKeyTappedStaysOnTheStaffAndEndlessPlayIsCounted)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    testplay::listenToKeys(window);
    const int asked = testplay::expected(window);
    // A negative number means that no note is asked, and the keys pressed below are worked out
    // from this one.
    ASSERT_GE(asked, 0);
    const auto* feedback = window.findChild<QLabel*>("lblTuningFeedback");
    const auto* status = window.findChild<QLabel*>("lblGameStatus");
    ASSERT_TRUE(feedback && status);

    // One semitone above the note asked, so certainly wrong. It is let go on the next line, before
    // the run loop has had a turn.
    window.keys().press(asked + 1, NoteOrigin::Midi);
    window.keys().release(asked + 1);
    QTest::qWait(150); // the run loop's steps go by
    ASSERT_TRUE(window.staff()->answerPlacement().has_value()) << "the wrong note is gone";
    EXPECT_TRUE(window.staff()->questionPlacement().has_value());
    EXPECT_TRUE(feedback->text().startsWith("That was ")) << feedback->text().toStdString();
    snapshot(window, "wrong-key-kept");

    // The right note completes the question, but after a wrong one it is not right first time: the
    // count reads 0 of 1 and the streak stays at 0.
    EXPECT_EQ(testplay::press(window, asked), AnswerResult::Completed);
    EXPECT_TRUE(window.staff()->answerPlacement().has_value()) << "the right note is gone";
    EXPECT_EQ(status->text(), "Right first time: 0 of 1   Streak: 0");
    const int next = testplay::expected(window);
    ASSERT_GE(next, 0);
    // The answer is kept only until the next question is up, and then the staff must be free of
    // it.
    EXPECT_FALSE(window.staff()->answerPlacement().has_value()) << "kept into the next question";
    EXPECT_EQ(testplay::press(window, next), AnswerResult::Completed);
    // This one was right at the first key, so both numbers go up: 1 of 2, and a streak of 1.
    EXPECT_EQ(status->text(), "Right first time: 1 of 2   Streak: 1");
    window.settings().useMidiInput = false;
}
