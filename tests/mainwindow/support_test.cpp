// Help for a player who needs it, in a running window: the system report, extra diagnostic
// logging with a copy of the log, and the e-mail to support.

#include "dialogs/systeminfodialog.h"
#include "process/filelogger.h"
#include "practice/inputcontroller.h"
#include "mainwindow/mainwindow.h"
#include "storage/version.h"

#include "answerdialogs.h"
#include "programrun.h"
#include "windowtest.h"
#include "whenopen.h"

#include <SDL3/SDL_hints.h>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Runs a window without sound and checks what it hands over for support: the report, the log and
// the mail link. The report is the common thread, read from the window, its dialog, the clipboard,
// a separate process with two screens and the saved log. Message boxes and file dialogs are
// answered by timers queued before the action that opens them, since that action doesn't return
// until they close. The mail link is caught by an object registered as the handler for its scheme.
struct Support : testsupport::SilentWindowTest
{
};

// Catches the mailto: link the window hands to the desktop.
class MailCatcher : public QObject
{
    Q_OBJECT

public:
    // Keeps the links in order of arrival, so a test can check how many were opened as well as
    // which.
    QList<QUrl> opened;

public slots:
    // Qt calls this by name, so it must stay a slot called open that takes a URL. Declaring a
    // Q_OBJECT class in a source file is also why the moc file is included at the end.
    void open(const QUrl& url) { opened << url; }
};

TEST_F(Support, TheSystemReportHasItsSectionsInColumnsAndFollowsTheInput)
{
    MainWindow window;
    window.settingsRestore();
    window.show();
    window.startListening();
    // The noise floor expected below depends on calibration, so the report is read once that has
    // ended, or the test fails after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCalibrating(); }, 5000));

    const QStringList lines = window.systemInfo().split('\n');
    EXPECT_EQ(lines.front(), "Pelicorda");
    EXPECT_EQ(lines[1], "Version:           3.001");
    QStringList headings;
    for (int i = 0; i < lines.size(); ++i) {
        // A non-empty line without a colon counts as a heading; the others are a label and its
        // value.
        if (!lines[i].isEmpty() && !lines[i].contains(':')) {
            headings << lines[i];
            EXPECT_TRUE(i == 0 || lines[i - 1].isEmpty())
                << "an empty line before " << lines[i].toStdString();
        } else if (!lines[i].isEmpty()) {
            // Values start at index 19: "Version:" takes 8 characters and 11 spaces follow, so
            // index 18 must be a space. A line whose first colon stands at 18 or later is passed
            // over.
            EXPECT_EQ(lines[i].indexOf(':') < 18 ? lines[i][18] : QChar(' '), QChar(' '))
                << lines[i].toStdString();
        }
    }
    EXPECT_EQ(headings, QStringList({"Pelicorda", "System", "Audio", "MIDI", "Setup"}));
    EXPECT_TRUE(lines.contains("OS:                " + QSysInfo::prettyProductName()));
    EXPECT_EQ(
        lines.filter(QRegularExpression("^Screen 0: +\\d+x\\d+, scale [\\d.]+ \\(.*\\)$")).size(),
        1);
    EXPECT_TRUE(lines.contains("Driver:            dummy"));
    // The levels can differ from run to run, so a pattern checks their form, and the count of 1
    // rules out a second such line.
    EXPECT_EQ(lines
                  .filter(QRegularExpression(
                      "^Noise floor: +-?\\d+\\.\\d dBFS, threshold -?\\d+\\.\\d dBFS$"))
                  .size(),
              1)
        << window.systemInfo().toStdString();
    EXPECT_TRUE(lines.contains("In use:            (audio input)"));
    EXPECT_TRUE(lines.contains("Device:            Computer Keyboard"));
    EXPECT_TRUE(lines.contains(
        "Instrument:        Guitar (standard tuning) (id 0: E2 A2 D3 G3 B3 E4, 15 frets)"))
        << window.systemInfo().toStdString();
    EXPECT_TRUE(lines.contains("Mode:              Random notes"));
    EXPECT_TRUE(lines.contains("Box:               C3 to C5"));
    EXPECT_TRUE(lines.contains("Show scale:        Off"));

    // With MIDI as the input, the audio section says so and has no noise floor.
    ASSERT_TRUE(window.inputControl().connectMidi("Computer Keyboard"));
    const QString midi = window.systemInfo();
    // The newlines on both sides make these whole lines. The sections have swapped roles: audio
    // now points to MIDI, and MIDI names its device.
    EXPECT_TRUE(midi.contains("\nIn use:            (MIDI input)\n"));
    EXPECT_TRUE(midi.contains("\nIn use:            Computer Keyboard\n"));
    EXPECT_FALSE(midi.contains("Noise floor"));

    // The dialog shows it to copy.
    testsupport::whenOpen<SystemInfoDialog>([&](SystemInfoDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pelicorda - System Information");
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("txtReport")->toPlainText(),
                  window.systemInfo());
        dialog.findChild<QPushButton*>("cmdCopy")->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), window.systemInfo());
        EXPECT_EQ(dialog.findChild<QLabel*>("lblFeedback")->text(), "Copied");
        dialog.reject();
    });
    window.findChild<QAction*>("actionSystemInfo")->trigger();
}

// Each screen of the machine has its own line, numbered from 0 (a second screen can only be had
// on the offscreen platform of a process of its own).
TEST_F(Support, TwoScreensGiveTwoNumberedLines)
{
    QTemporaryDir home;
    const QString screens = home.filePath("screens.json");
    {
        // The file is closed at the end of this block, so its contents are written out before the
        // other process reads them.
        QFile file(screens);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({ "screens": [
            { "name": "Left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1 },
            { "name": "Right", "x": 1920, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96, "dpr": 1.5 } ] })");
    }
    QProcess report;
    testsupport::startProgram(report, home, "dummy", {}, QStringLiteral(SYSTEM_REPORT), {screens});
    ASSERT_TRUE(report.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(report.readAllStandardOutput()).split('\n');
    // The scale stands beside the size and isn't multiplied in: the right screen is 2560x1440 at
    // 1.5, not 3840x2160.
    EXPECT_EQ(lines.filter(QRegularExpression("^Screen \\d+:")),
              QStringList({"Screen 0:          1920x1080, scale 1 (Left)",
                           "Screen 1:          2560x1440, scale 1.5 (Right)"}))
        << lines.join('\n').toStdString();
}

// On, then off from the menu: the log gets the banner, the whole report and the column line,
// then the closing banner, and the offer to save it leads to a copy of the log that holds them.
TEST_F(Support, ExtraDiagnosticsWriteTheReportToTheLogAndOfferACopy)
{
    installFileLogger();
    QTemporaryDir folder;
    const QString copy = folder.filePath("log.txt");
    {
        MainWindow window;
        window.settingsRestore();
        window.show();
        auto* action = window.findChild<QAction*>("actionExtraDiagnostics");
        action->trigger();
        EXPECT_TRUE(window.isVerboseDiagnostics());
        EXPECT_TRUE(window.findChild<QLabel*>("lblDiagnostics")->isVisible());

        QString offer, report;
        testsupport::FileDialogSeen seen;
        // One trigger opens three windows in turn: the offer, the file dialog and the
        // confirmation. Each timer is queued just before its window opens and runs in that
        // window's event loop; queued together, they could fire while the first was still open.
        QTimer::singleShot(0, [&] {
            offer = testsupport::answerMessage(QMessageBox::Yes);
            QTimer::singleShot(0, [&] {
                seen = testsupport::answerFileDialog(copy);
                QTimer::singleShot(0, [&] { report = testsupport::answerMessage(); });
            });
        });
        action->trigger();
        // Lets timers still queued run before the results are read, since they write to locals of
        // this block.
        QTest::qWait(100);
        EXPECT_FALSE(window.isVerboseDiagnostics());
        EXPECT_TRUE(offer.startsWith("Save a copy of the log?\n")) << offer.toStdString();
        EXPECT_EQ(seen.title, "Save Log");
        EXPECT_TRUE(QFileInfo(seen.offered).fileName().startsWith("pelicorda-log-"))
            << seen.offered.toStdString();
        EXPECT_EQ(
            report,
            QStringLiteral(
                "Log saved\nSaved to %1\n\nPlease e-mail it to support@pelicorda.app with a note "
                "of what you played and what went wrong.")
                .arg(copy));
    }
    // Gives Qt's default handler back once the window is gone, so later tests in this process
    // don't write to the log.
    qInstallMessageHandler(nullptr);

    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // indexOf gives -1 for a missing text, so the chain below fails for an absent entry as well as
    // for one out of order.
    const qsizetype on = text.indexOf("] [INFO] ===== Extra diagnostic logging ON =====");
    const qsizetype version = text.indexOf("] [INFO] Version:           3.001");
    const qsizetype setup = text.indexOf("] [INFO] Show scale:        Off");
    const qsizetype columns = text.indexOf("] [INFO] Columns: ms, reason, rms, floor, env, peak, "
                                           "conf, freq, stable, onset, rise, backlog");
    const qsizetype off = text.indexOf("] [INFO] ===== Extra diagnostic logging OFF =====");
    EXPECT_TRUE(on >= 0 && on < version && version < setup && setup < columns && columns < off)
        << text.toStdString();
}

TEST_F(Support, TheSupportMailNamesTheVersionAndSystemOrSaysWhereToWrite)
{
    const QUrl url = MainWindow::supportMailUrl();
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "support@pelicorda.app");
    // Spaces in the subject are encoded in the link, so it is fully decoded before the comparison.
    EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded),
              "Pelicorda 3.001 on " + QSysInfo::prettyProductName());

    MainWindow window;
    window.settingsRestore();
    MailCatcher catcher;
    // Until unsetUrlHandler, mailto links go to the catcher, which must live that long. The second
    // trigger comes after it, so that link goes to the platform instead.
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    window.findChild<QAction*>("actionEmailSupport")->trigger();
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), url);

    // The test platform opens nothing by itself: no mail program.
    QString said;
    QTimer::singleShot(0, [&] { said = testsupport::answerMessage(); });
    window.findChild<QAction*>("actionEmailSupport")->trigger();
    EXPECT_EQ(said, "Couldn't open your email app\nPlease e-mail support@pelicorda.app with a note "
                    "of what went wrong.");
}

} // namespace

#include "support_test.moc"
