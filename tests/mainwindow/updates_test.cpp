// The update check in a running window, against a server on this computer.

#include "dialogs/optionsdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/updatechecker.h"

#include "answerdialogs.h"
#include "windowtest.h"
#include "versionserver.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Checks the window's update checker against a small server on this computer, by way of the link
// label, the message boxes and the options dialog. The server's address is read from the stored
// settings, so a test writes it before it builds the window. A check at start-up shows at most the
// link, while one asked for from the menu answers in a message box, which askAndRead() closes and
// returns as text.
struct Updates : testsupport::SilentWindowTest
{
    // The reply to a check the user asked for.
    static QString askAndRead(MainWindow& window)
    {
        QString said;
        // Arranged before the action is triggered, so that the box is answered whenever the
        // server's reply brings it up. If none comes within five seconds, the test fails and the
        // text returned is empty.
        testsupport::answerMessageWhenItComes(said);
        window.findChild<QAction*>("actionCheckForUpdates")->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 5000));
        return said;
    }
};

TEST_F(Updates, ANewerVersionShowsALinkAndAskedForChecksSayWhatTheyFound)
{
    testsupport::VersionServer server("3.002\n");
    QSettings().setValue("Updates/Server", server.url().toString());
    MainWindow window;
    window.settingsRestore();
    window.show();
    auto* link = window.findChild<QLabel*>("lblUpdate");
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isVisible());

    // At start-up: the link, and no message.
    QSignalSpy finished(&window.updateChecker(), &UpdateChecker::finished);
    // The spy is already connected at this point, so a check that finishes quickly is not missed.
    window.checkForUpdatesAtStartup();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(),
              QStringLiteral("<a href=\"%1/download\">Pelicorda 3.002 is available</a>")
                  .arg(server.url().toString()));
    EXPECT_EQ(link->toolTip(), "Opens the download page");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_EQ(askAndRead(window), "Pelicorda 3.002 is available\nYou have version 3.001. Would you "
                                  "like to open the download page?");

    // The server now names the running version, so the link shown for 3.002 has to go. This reply
    // has no line end, while the first one had; both are read as a version.
    server.setBody("3.001");
    EXPECT_EQ(askAndRead(window), "Pelicorda is up to date\nVersion 3.001 is the latest.");
    EXPECT_FALSE(link->isVisible());
    // A version with a "b" suffix ranks below the same number without one: 3.001b9 is older than
    // 3.001 and is no update.
    server.setBody("3.001b9");
    EXPECT_EQ(askAndRead(window),
              "Pelicorda is up to date\nYou have version 3.001. The latest release is 3.001b9.");

    // The options dialog shows what the last check found, and checks again on request.
    testsupport::whenOpen<OptionsDialog>([&](OptionsDialog& dialog) {
        auto* latest = dialog.findChild<QLabel*>("lblLatestVersion");
        EXPECT_EQ(latest->text(), "Latest version: 3.001b9 (you're up to date)");
        // Changed before the click, so that 3.003 in the label can only come from a new request.
        server.setBody("3.003");
        dialog.findChild<QPushButton*>("cmdCheckNow")->click();
        // Checked straight after the click, before the event loop has run again: the request goes
        // on in the background, and the button stays disabled meanwhile.
        EXPECT_EQ(latest->text(), "Latest version: checking...");
        EXPECT_FALSE(dialog.findChild<QPushButton*>("cmdCheckNow")->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return latest->text().startsWith("Latest version: 3.003 ("); }, 5000));
        // Closes the dialog without accepting it, so that openSettings() can return.
        dialog.reject();
    });
    window.openSettings();
    // One request at start-up, three from askAndRead() and one from the button; opening the dialog
    // makes none itself.
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(Updates, AServerThatCannotBeReachedIsReportedOnlyWhenAskedFor)
{
    // Listening without a port number makes the system pick a free one. Once the socket is closed
    // nothing answers there, so the connection is refused without the need for a real unreachable
    // host.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QSettings().setValue("Updates/Server",
                         QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    MainWindow window;
    window.settingsRestore();
    window.show();
    QSignalSpy finished(&window.updateChecker(), &UpdateChecker::finished);
    window.checkForUpdatesAtStartup();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window.findChild<QLabel*>("lblUpdate")->isVisible());
    EXPECT_EQ(askAndRead(window),
              "Couldn't check for updates\n127.0.0.1 couldn't be reached. Please check your "
              "internet connection, and try again later.");
}

TEST_F(Updates, NoCheckAtStartUpWhenThePlayerTurnedItOff)
{
    testsupport::VersionServer server("3.002");
    QSettings().setValue("Updates/Server", server.url().toString());
    QSettings().setValue("Updates/CheckAtStartup", false);
    MainWindow window;
    window.settingsRestore();
    window.checkForUpdatesAtStartup();
    // There is no signal to wait for when nothing should happen, so a fixed time is left in which
    // an unwanted request would reach the server.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(window.updateChecker().status(), UpdateChecker::Status::NotYetRun);
}

} // namespace
