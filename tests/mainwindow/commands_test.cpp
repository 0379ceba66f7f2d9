// Every menu command and every button of the window's setup row, in a running window: each
// opens its dialog or does its job.

#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "practice/sessioncontroller.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "storage/appsettings.h"

#include "answerdialogs.h"
#include "commanddialogs.h"
#include "versionserver.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct Commands : testsupport::SilentWindowTest
{
};

using testsupport::DialogCloser;

TEST_F(Commands, EveryMenuCommandAndSetupButtonOpensItsDialogOrDoesItsJob)
{
    testcommands::WindowForCommands commandable;
    MainWindow& window = *commandable.window;
    window.startListening();
    DialogCloser closer;

    for (const auto& row : testcommands::kDialogs) {
        closer.seen.clear();
        testcommands::trigger(window, row.command);
        // Some open after the command returns (the tuner, a check's reply).
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closer.seen.isEmpty(); }, 5000)) << row.command;
        EXPECT_EQ(closer.seen.value(0), QString::fromLatin1(row.dialog)) << row.command;
        QTest::qWait(50);
    }

    // Commands that change the window rather than open a dialog.
    const auto action = [&](const char* name) { return window.findChild<QAction*>(name); };
    closer.seen.clear();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.currentGame()->question().has_value(); }, 3000));
    action("actionSkipQuestion")->trigger();
    EXPECT_FALSE(window.currentGame()->question().has_value())
        << "the question was dropped for the next";

    action("actionFretboardView")->trigger();
    EXPECT_TRUE(window.settings().fretboardView);
    action("actionFretboardView")->trigger();
    EXPECT_FALSE(window.settings().fretboardView);
    action("actionShowScale")->trigger();
    EXPECT_TRUE(window.settings().showScale);

    action("actionExtraDiagnostics")->trigger();
    EXPECT_TRUE(window.isVerboseDiagnostics());
    action("actionExtraDiagnostics")->trigger();
    EXPECT_FALSE(window.isVerboseDiagnostics());
    EXPECT_EQ(closer.seen, QStringList{"messageBox"}) << "turning it off offers the log";

    // Shown only when the program runs from an AppImage.
    EXPECT_FALSE(action("actionDesktopEntry")->isVisible());

    ASSERT_TRUE(window.inputControl().connectMidi("Computer Keyboard"));
    ASSERT_TRUE(action("actionComputerKeyboard")->isEnabled());
    const bool shown = window.computerKeyboardWindow()->isVisible();
    action("actionComputerKeyboard")->trigger();
    EXPECT_NE(window.computerKeyboardWindow()->isVisible(), shown);

    window.settings().sessionType = SessionType::SetOfQuestions;
    window.updateMenuActions();
    action("actionStartSession")->trigger();
    EXPECT_NE(window.sessionControl().phase(), SessionPhase::Idle);
    EXPECT_EQ(action("actionStartSession")->text(), "&Stop Session");
    EXPECT_FALSE(action("actionSkipQuestion")->isEnabled());
    window.findChild<QAbstractButton*>("cmdStartSession")->click();
    EXPECT_EQ(window.sessionControl().phase(), SessionPhase::Idle);

    // Quit ends the event loop and closes the window, which saves.
    closer.seen.clear();
    QTimer::singleShot(0, action("action_Quit"), &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QSettings().value("Session/Type").toInt(),
              static_cast<int>(SessionType::SetOfQuestions));
}

} // namespace

// Help's "&Extra Diagnostic Logging" and "&Email Support" shared the letter E: Alt+E then only
// moved between them. Within each menu every command's letter is its own.
TEST_F(Commands, EachMenusCommandsHaveLettersOfTheirOwn)
{
    MainWindow window;
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        QMap<QString, QString> taken;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(action->text());
            if (letter.isEmpty())
                continue;
            const QString key = letter.toString().toLower();
            EXPECT_FALSE(taken.contains(key))
                << top->text().toStdString() << ": " << action->text().toStdString() << " and "
                << taken.value(key).toStdString();
            taken.insert(key, action->text());
        }
    }
}
