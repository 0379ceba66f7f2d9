// The AppImage's applications-menu entry, from a running window: the offer at start-up, the
// Tools menu's command, and an AppImage that moved.

#include "mainwindow/mainwindow.h"
#include "platform/desktopentry.h"

#include "answerdialogs.h"
#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs a real MainWindow against a temporary data folder and checks the result in the files
// written there, in desktopentry::state, in the status bar and in the Tools action. The APPIMAGE
// variable tells the program which AppImage it runs from, so each test starts with it set and ends
// with it unset. A test calls start() on a fresh window, which points it at the temporary folder
// before the entry check, and then triggers the action or looks at the disk. Stored settings carry
// over between windows within a test but are reset around it.
struct MenuEntry : ::testing::Test
{
    QTemporaryDir folder;
    // Members are initialised in declaration order, so `folder` has to stay above the two paths
    // built from it.
    QString data = folder.filePath("share");
    QString appImage = folder.filePath("Pelicorda.AppImage");

    void SetUp() override
    {
        testsupport::resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
        // Opening for writing is what creates the file; it stays empty.
        QFile file(appImage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        qputenv("APPIMAGE", appImage.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("APPIMAGE");
        testsupport::resetStoredSettings();
    }

    // A window as the start-up sequence has it, up to the entry check; `answer` answers the
    // offer, if one comes, and what it said goes into `offer`.
    void start(MainWindow& window, QString* offer = nullptr, int answer = QMessageBox::Yes)
    {
        window.setDesktopDataHome(data);
        window.settingsRestore();
        window.show();
        // Queued before the check because the offer blocks in its own event loop, and the timer
        // fires inside that loop. The lambda keeps the pointer, so the caller's string must
        // outlive it. With no `offer`, nothing answers a dialog and `answer` goes unused.
        if (offer)
            QTimer::singleShot(0, [offer, answer] { *offer = testsupport::answerMessage(answer); });
        window.checkDesktopEntry();
    }

    static QAction* action(MainWindow& window)
    {
        return window.findChild<QAction*>("actionDesktopEntry");
    }
};

TEST_F(MenuEntry, TheOfferAddsTheEntryAndTheToolsMenuRemovesIt)
{
    MainWindow window;
    QString offer;
    start(window, &offer);
    EXPECT_EQ(offer,
              "Add Pelicorda to your applications menu?\nYou can then start Pelicorda from the "
              "menu, and its "
              "icon shows in the taskbar or dock. You can remove it again from the Tools menu.");
    EXPECT_EQ(desktopentry::state(data, appImage), desktopentry::kCurrent);
    EXPECT_TRUE(QFile::exists(data + "/icons/hicolor/256x256/apps/pelicorda.png"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Added Pelicorda to the applications menu");
    ASSERT_TRUE(action(window)->isVisible());
    EXPECT_EQ(action(window)->text(), "Remove from Applications Menu");

    // The same action works both ways: its text names what the next trigger does.
    action(window)->trigger();
    EXPECT_FALSE(QFile::exists(data + "/applications/pelicorda.desktop"));
    EXPECT_FALSE(QFile::exists(data + "/icons/hicolor/256x256/apps/pelicorda.png"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Removed Pelicorda from the applications menu");
    EXPECT_EQ(action(window)->text(), "Add to Applications Menu");
}

// Three windows in turn share the settings and the data folder: the first refuses, the second adds
// by command, the third starts from a new path.
TEST_F(MenuEntry, NoIsRememberedAndAMovedAppImageIsFollowedSilently)
{
    {
        MainWindow window;
        QString offer;
        start(window, &offer, QMessageBox::No);
        EXPECT_FALSE(offer.isEmpty());
        // Written at once: a crash or an import's restart before closing must not bring it back.
        QSettings stored(QSettings().fileName() + ".copy", QSettings::IniFormat);
        // QFile::copy does not overwrite, so a leftover copy would make the next step fail.
        QFile::remove(stored.fileName());
        // QSettings objects on one file share unsaved values within a process; a copy shows only
        // what has reached the disk.
        ASSERT_TRUE(QFile::copy(QSettings().fileName(), stored.fileName()));
        EXPECT_TRUE(QSettings(stored.fileName(), QSettings::IniFormat)
                        .value("DesktopEntryOffered")
                        .toBool());
        QFile::remove(stored.fileName());
        EXPECT_EQ(desktopentry::state(data, appImage), desktopentry::kNone);
        window.close();
    }
    {
        MainWindow window;
        start(window); // an offer now would wait for an answer that never comes, and fail below
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The remembered No silences the offer alone; the command still adds the entry.
        action(window)->trigger();
        EXPECT_EQ(desktopentry::state(data, appImage), desktopentry::kCurrent);
        window.close();
    }
    // Only the variable changes; no file is created at the new path.
    const QString moved = folder.filePath("Apps/Pelicorda.AppImage");
    qputenv("APPIMAGE", moved.toUtf8());
    MainWindow window;
    start(window);
    EXPECT_EQ(desktopentry::state(data, moved), desktopentry::kCurrent);
}

TEST_F(MenuEntry, AnotherToolsEntryForTheAppImageSuppressesTheOfferAndTheCommand)
{
    // QFile::open does not create missing parent folders.
    QDir().mkpath(data + "/applications");
    QFile other(data + "/applications/appimagekit_pelicorda.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nExec=" + appImage.toUtf8() + "\n");
    // Flushes the buffered text to disk before the window looks for entries.
    other.close();
    MainWindow window;
    start(window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(action(window)->isVisible());
    EXPECT_FALSE(QFile::exists(data + "/applications/pelicorda.desktop"));
}

} // namespace
