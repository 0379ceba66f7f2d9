// Tools > Export Settings and Import Settings in a running window.

#include "dialogs/progressdialog.h"
#include "process/filelogger.h"
#include "mainwindow/mainwindow.h"
#include "storage/answerhistory.h"
#include "storage/appsettings.h"
#include "storage/melodies.h"
#include "storage/settingsstore.h"

#include "answerdialogs.h"
#include "filesizelimit.h"
#include "windowtest.h"
#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QDate>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using testsupport::answerFileDialog;
using testsupport::answerMessage;

// Carries settings through a full round trip and checks the store at each step: from g_appSettings
// into an exported file, and from that file back over changed settings. The commands open modal
// dialogs, so run() queues the answers before it triggers an action. After an accepted import the
// window waits for a restart, and must no longer save what it has in memory. The last test makes
// saving fail by limiting the size of files, and compares the bytes of the store before and after.
struct Transfer : testsupport::SilentWindowTest
{
    // Runs the command, answering its file dialog with `path` and the message boxes after it
    // with `buttons` in turn; returns what each box said.
    QStringList run(MainWindow& window, const char* action, const QString& path,
                    std::vector<int> buttons, testsupport::FileDialogSeen* seen = nullptr)
    {
        QStringList said;
        // Answers one box per call and queues itself again until no buttons are left. It holds
        // itself and the other locals by reference, so its last call must have run before run()
        // returns.
        std::function<void()> next = [&] {
            if (buttons.empty())
                return;
            const int button = buttons.front();
            buttons.erase(buttons.begin());
            said << answerMessage(button);
            QTimer::singleShot(0, next);
        };
        // Queued before the action is triggered, because it has to run from the event loop while
        // the file dialog is open. The boxes are answered only after the dialog has been.
        QTimer::singleShot(0, [&] {
            const auto dialog = answerFileDialog(path);
            // The dialog's title and the name it offered are passed on only if the caller gave a
            // place for them.
            if (seen)
                *seen = dialog;
            QTimer::singleShot(0, next);
        });
        window.findChild<QAction*>(action)->trigger();
        // Leaves time for the last queued call of `next`, which finds no buttons and stops.
        QTest::qWait(100);
        return said;
    }

    // The folder and the files in it are deleted with the fixture, after each test.
    QTemporaryDir folder;
};

TEST_F(Transfer, TheSettingsAreExportedAndAnImportReplacesThemAndRestarts)
{
    const QString file = folder.filePath("carried.ini");
    {
        MainWindow window;
        window.settingsRestore();
        window.settings().gameMode = GameMode::Scales;
        melodies::addUser(testsupport::store(), {"", "Mine", "X:1\nK:C\nC D E|]\n", std::nullopt});
        testsupport::FileDialogSeen seen;
        const QStringList said =
            run(window, "actionExportSettings", file, {QMessageBox::Ok}, &seen);
        EXPECT_EQ(seen.title, "Export Settings");
        EXPECT_TRUE(seen.offered.endsWith(QStringLiteral("/pelicorda-settings-%1.ini")
                                              .arg(QDate::currentDate().toString("yyyyMMdd"))))
            << seen.offered.toStdString();
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(
            said[0],
            QStringLiteral(
                "Settings exported\nYour settings were saved to %1.\n\nTo use them on another "
                "computer, choose Tools > Import Settings there.")
                .arg(file));
        // The export holds what the window had in memory, saved first.
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("GameMode").toInt(),
                  static_cast<int>(GameMode::Scales));
    }

    // Changes made since, which the import must undo.
    testsupport::resetStoredSettings();
    QSettings().setValue("GameMode", static_cast<int>(GameMode::Chords));
    QSettings().setValue("audio/deviceName", "This computer's microphone");

    MainWindow window;
    window.settingsRestore();
    // Not an export: refused, and nothing changes.
    const QString stranger = folder.filePath("stranger.ini");
    {
        QFile text(stranger);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("[General]\nGameMode=1\n");
    }
    QStringList said = run(window, "actionImportSettings", stranger, {QMessageBox::Ok});
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0],
              QStringLiteral(
                  "Couldn't import the settings\n%1 isn't a settings file exported by Pelicorda.")
                  .arg(stranger));
    EXPECT_EQ(QSettings().value("GameMode").toInt(), static_cast<int>(GameMode::Chords));

    // Answering No keeps everything.
    said = run(window, "actionImportSettings", file, {QMessageBox::No});
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(
        "Warning: all your existing settings will be overwritten. Proceed?\nYour options, "
        "instruments, presets and boxes, melodies, high scores and Step by step progress "
        "will be replaced by those in " +
        file + "."))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].endsWith("\n\nPelicorda will then restart.")) << said[0].toStdString();
    EXPECT_FALSE(window.isRestartPending());
    EXPECT_EQ(QSettings().value("GameMode").toInt(), static_cast<int>(GameMode::Chords));

    said = run(window, "actionImportSettings", file, {QMessageBox::Yes});
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(window.isRestartPending());
    EXPECT_EQ(QSettings().value("GameMode").toInt(), static_cast<int>(GameMode::Scales));
    EXPECT_EQ(QSettings().value("audio/deviceName").toString(), "This computer's microphone");
    EXPECT_EQ(melodies::loadUser(testsupport::store()).size(), 1u);
    // Closing before the restart must not write the old settings over the imported ones.
    window.close();
    EXPECT_EQ(QSettings().value("GameMode").toInt(), static_cast<int>(GameMode::Scales));
}

} // namespace

// A store that could not be written was dropped without a word (a read-only folder lost the
// session's changes silently). The player is told once, and the file stays as it was.
TEST_F(Transfer, ASaveThatCannotBeWrittenWholeIsReportedOnceAndTheStoreKept)
{
    {
        QSettings store;
        for (int i = 0; i < 450; ++i)
            store.setValue(QStringLiteral("Other/entry%1").arg(i), QString(40, QLatin1Char('x')));
    }
    const QString path = QSettings().fileName();
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    MainWindow window;
    window.settingsRestore();
    window.show();
    const QByteArray before = contents();
    QString said;
    {
        const testsupport::FileSizeLimit nearlyFull(16384);
        window.settings().gameMode = GameMode::Scales;
        testsupport::answerMessageWhenItComes(said);
        window.settingsSave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 5000))
            << "the player was not told";
        EXPECT_TRUE(said.startsWith("Your settings could not be saved")) << said.toStdString();
        EXPECT_EQ(contents(), before) << "the store is the one before the save";
        said.clear();
        window.settingsSave();
        QTest::qWait(200);
        EXPECT_TRUE(said.isEmpty()) << "told twice: " << said.toStdString();
    }
    EXPECT_TRUE(said.isEmpty());
    window.settingsSave();
    EXPECT_EQ(QSettings().value("GameMode").toInt(), static_cast<int>(GameMode::Scales))
        << "saved once there is room";
}

namespace {

// A file's bytes, or nothing when there is none.
std::optional<QByteArray> bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

// Nothing stopped Export Settings, Save a Copy of the Log or Export History from writing onto
// the live history (a save renames over it, and the next start set it aside as damaged), the
// store or the log.
TEST_F(Transfer, NoSaveWritesOntoTheProgramsOwnFiles)
{
    MainWindow window;
    window.settingsRestore();
    window.settingsSave();
    const QString history = window.answerHistory().path();
    const QString store = settingsstore::handle().fileName();
    const QString log = logFilePath();
    struct Case
    {
        const char* action;
        QString target;
    };
    for (const Case& c : {Case{"actionExportSettings", history}, Case{"actionExportSettings", log},
                          Case{"actionSaveLog", history}, Case{"actionSaveLog", store}}) {
        const auto before = bytesOf(c.target);
        const QStringList said = run(window, c.action, c.target, {QMessageBox::Ok});
        ASSERT_EQ(said.size(), 1) << c.action << " onto " << c.target.toStdString();
        EXPECT_TRUE(said[0].contains("is one of Pelicorda's own files")) << said[0].toStdString();
        EXPECT_EQ(bytesOf(c.target), before) << c.action << " onto " << c.target.toStdString();
    }

    ProgressDialog progress(window.answerHistory(), {}, 0, 0);
    progress.setOwnFiles({store, log});
    for (const QString& target : {history, history + "-wal", store, log}) {
        const auto before = bytesOf(target);
        EXPECT_FALSE(progress.exportTo(target)) << target.toStdString();
        EXPECT_EQ(bytesOf(target), before) << target.toStdString();
    }
    EXPECT_TRUE(progress.exportTo(folder.filePath("history.csv"))) << "elsewhere it is written";
}
