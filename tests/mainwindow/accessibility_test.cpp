// A player with a screen reader hears a name for every control, and a player with only a
// keyboard reaches every command button with Tab, in the window and in every dialog.

#include "mainwindow/mainwindow.h"
#include "storage/appsettings.h"

#include "accessibility.h"
#include "answerdialogs.h"
#include "commanddialogs.h"
#include "versionserver.h"
#include "windowtest.h"

#include <QApplication>
#include <QImage>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <map>
#include <set>

namespace {

struct Accessibility : testsupport::SilentWindowTest
{
};

using testsupport::DialogCloser;

// The dialogs that open from inside others, by the button that opens each.
const std::map<QString, const char*> kEditorButtons = {
    {"InstrumentsDialog", "cmdNew"},
    {"BoxesDialog", "cmdNew"},
    {"MelodiesDialog", "cmdNew"},
};

// Each command's dialog is examined by the closer's inspect callback while it is open. The
// findings are gathered by dialog name and checked only after the last command, so one bad dialog
// doesn't hide the others.
TEST_F(Accessibility, EveryControlOfTheWindowAndOfEveryDialogHasANameAndTabReachesIt)
{
    testcommands::WindowForCommands commandable;
    MainWindow& window = *commandable.window;
    EXPECT_EQ(testsupport::unnamedControls(window).join(", ").toStdString(), "") << "the window";

    DialogCloser closer;
    // A dialog opened by several commands, such as OptionsDialog, keeps only the findings of its
    // latest opening.
    std::map<QString, QStringList> unnamed;
    std::map<QString, QStringList> untabbed;
    closer.inspect = [&](QDialog& dialog) {
        unnamed[closer.seen.back()] = testsupport::unnamedControls(dialog);
        untabbed[closer.seen.back()] = testsupport::controlsTabMisses(dialog);
        const auto editor = kEditorButtons.find(closer.seen.back());
        if (editor == kEditorButtons.end())
            return;
        // The editor opens modally from the dialog: another closer answers it.
        DialogCloser inner;
        inner.inspect = [&](QDialog& opened) {
            unnamed[inner.seen.back()] = testsupport::unnamedControls(opened);
            untabbed[inner.seen.back()] = testsupport::controlsTabMisses(opened);
        };
        auto* open = dialog.findChild<QAbstractButton*>(editor->second);
        // A failed ASSERT returns from this lambda only; the loop over the commands carries on.
        ASSERT_NE(open, nullptr) << closer.seen.back().toStdString();
        open->click();
        EXPECT_FALSE(inner.seen.isEmpty()) << "no editor from " << closer.seen.back().toStdString();
    };
    for (const auto& row : testcommands::kDialogs) {
        // Emptied for each command so that the wait below can't be satisfied by the previous
        // command's dialog. The wait is needed because some dialogs, such as the update check's
        // reply, open after trigger() has returned.
        closer.seen.clear();
        testcommands::trigger(window, row.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closer.seen.isEmpty(); }, 5000)) << row.command;
        QTest::qWait(50);
    }
    for (const auto& [dialog, controls] : unnamed)
        EXPECT_EQ(controls.join(", ").toStdString(), "") << dialog.toStdString();
    for (const auto& [dialog, controls] : untabbed)
        EXPECT_EQ(controls.join(", ").toStdString(), "")
            << dialog.toStdString() << ": not reached by Tab";
    // The rows of kDialogs name 17 different dialogs, several of them more than once. Adding a row
    // for a new dialog calls for raising this number.
    EXPECT_GE(unnamed.size(), 17u) << "every dialog was seen";
}

// In both themes: each button is reached, and looks different while it has the focus.
TEST_F(Accessibility, TabReachesEveryCommandButtonOfTheWindowAndShowsWhereTheFocusIs)
{
    // Stored before the window is made, so that Getting Started doesn't open and take the focus
    // from the window being tabbed through.
    QSettings().setValue("ShowGettingStarted", false);
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Only push buttons and tool buttons that are shown and enabled count; other kinds of
    // QAbstractButton, such as check boxes, are left out, and Tab would skip a disabled one.
    std::set<QWidget*> wanted;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&window) && b->isEnabled() &&
            (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)))
            wanted.insert(b);
    }
    ASSERT_GE(wanted.size(), 5u);
    for (const ColourTheme theme : {ColourTheme::Light, ColourTheme::Dark}) {
        window.applyColourTheme(theme);
        const char* themeName = theme == ColourTheme::Dark ? "dark" : "light";
        // A new map for each theme, so a button's two pictures are always taken in the same
        // colours.
        std::map<QWidget*, QImage> focused;
        // Stops once every wanted button has had the focus. The limit of 200 Tabs ends the loop
        // when one can't be reached, and the check below then names it.
        for (int i = 0; i < 200 && focused.size() < wanted.size(); ++i) {
            QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Tab);
            QWidget* focus = window.focusWidget();
            if (wanted.count(focus) && !focused.count(focus))
                focused[focus] = focus->grab().toImage();
        }
        // Takes the focus off the last button reached. Left there, its second picture would equal
        // the first and it would be reported as showing no focus.
        window.findChild<QWidget*>("cboGameMode")->setFocus();
        for (QWidget* w : wanted) {
            // This has to stop the test: for a missing button, focused[w] would insert a null
            // image, which differs from any real picture and would pass the comparison below.
            ASSERT_TRUE(focused.count(w))
                << w->objectName().toStdString() << " is not reached by Tab (" << themeName << ")";
            EXPECT_NE(focused[w], w->grab().toImage())
                << w->objectName().toStdString() << " shows no focus (" << themeName << ")";
        }
    }
    window.applyColourTheme(ColourTheme::Light);
}

} // namespace
