// Help for the player who needs it: the system report and its dialog, extra diagnostic
// logging, a copy of the log, and an e-mail to support.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "dialogs/systeminfodialog.h"
#include "games/gamemode.h"
#include "listening/audiocapture.h"
#include "listening/listeningpipeline.h"
#include "process/filelogger.h"
#include "practice/inputcontroller.h"
#include "music/note.h"
#include "music/scale.h"
#include "storage/answerhistory.h"
#include "storage/instruments.h"
#include "storage/samefile.h"
#include "storage/settingsstore.h"
#include "storage/version.h"
#include "mainwindow/setupinuse.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace {

// Counts the label and its colon, but not the space before the value.
constexpr int kLabelWidth = 18;

// The report's lines: headings, and "Label:" padded to a column, then the value.
class Report
{
public:
    // A blank line goes before each heading except the first, so the text doesn't open with an
    // empty line.
    void heading(const QString& title)
    {
        if (!lines.isEmpty())
            lines << QString();
        lines << title;
    }
    // The negative width pads on the right: "OS:" gets 15 spaces to reach 18, then one more, and
    // the value starts in column 20. A longer label isn't cut; it pushes its value to the right.
    void line(const QString& label, const QString& value)
    {
        // One pass: a value may hold "%1" (a device or instrument name) and must stay as it is.
        lines << QStringLiteral("%1 %2").arg(
            QStringLiteral("%1").arg(label + QLatin1Char(':'), -kLabelWidth), value);
    }
    QString text() const { return lines.join(QLatin1Char('\n')); }

private:
    QStringList lines;
};

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

QString osName()
{
    return QSysInfo::prettyProductName();
}

} // namespace

// Builds the plain text that both the system dialog and the diagnostic log show. It reads the
// state of the window at the moment of the call, so a report made earlier doesn't follow later
// changes. The labels are not translated, so they read the same in every language.
QString MainWindow::systemInfo() const
{
    Report report;
    report.heading(QStringLiteral("Pelicorda"));
    report.line(QStringLiteral("Version"), QString::fromLatin1(version::kCurrent));
    // The variable is set when the program runs from an AppImage; otherwise the line is left out.
    if (!qEnvironmentVariableIsEmpty("APPIMAGE"))
        report.line(QStringLiteral("Build"), QStringLiteral("AppImage"));
    report.line(QStringLiteral("Qt"),
                QStringLiteral("%1 (%2)").arg(QString::fromLatin1(qVersion()),
                                              QGuiApplication::platformName()));
    report.line(QStringLiteral("SDL"), fromStd(AudioCapture::sdlVersion()));
    report.line(QStringLiteral("Settings"), QDir::toNativeSeparators(store.fileName()));
    // Only the folder of the active log is given, without the file's name.
    report.line(QStringLiteral("Log folder"),
                QDir::toNativeSeparators(QFileInfo(activeLogFilePath()).absolutePath()));

    report.heading(QStringLiteral("System"));
    report.line(QStringLiteral("OS"), osName());
    report.line(QStringLiteral("Kernel"),
                QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    report.line(QStringLiteral("CPU"),
                QStringLiteral("%1 (built for %2)")
                    .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture()));
    report.line(QStringLiteral("Locale"), QLocale::system().name());
    report.line(QStringLiteral("Theme"),
                theme == ColourTheme::Dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
    const auto screens = QGuiApplication::screens();
    // Screens are numbered from 0 in the order Qt lists them. The size is in device-independent
    // pixels, so 1920x1080 at scale 2 means 3840x2160 real ones.
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        report.line(QStringLiteral("Screen %1").arg(i),
                    QStringLiteral("%1x%2, scale %3 (%4)")
                        .arg(QString::number(screen->geometry().width()),
                             QString::number(screen->geometry().height()),
                             QString::number(screen->devicePixelRatio()), screen->name()));
    }

    // Decides what both sections below say: the input not in use gets a text in brackets in place
    // of a device name, though its devices are still listed.
    const bool midi = isMidiInUse();
    report.heading(QStringLiteral("Audio"));
    report.line(QStringLiteral("Driver"), fromStd(AudioCapture::driverName()));
    report.line(QStringLiteral("In use"),
                midi ? QStringLiteral("(MIDI input)") : inputs->audioDeviceDescription());
    const FftAnalyzer& detector = pipeline->pitchDetector();
    // The noise floor is reported only for audio input and only once the detector has calibrated.
    // The threshold is worked out here as 12 dB above the floor: -60.0 gives -48.0.
    if (!midi && detector.isCalibrated())
        report.line(QStringLiteral("Noise floor"), QStringLiteral("%1 dBFS, threshold %2 dBFS")
                                                       .arg(detector.floorDb(), 0, 'f', 1)
                                                       .arg(detector.floorDb() + 12.0f, 0, 'f', 1));
    for (const QString& name : inputs->deviceLists().audio)
        report.line(QStringLiteral("Device"), name);

    report.heading(QStringLiteral("MIDI"));
    const InputController::PortReport ports = inputs->describePorts();
    report.line(QStringLiteral("API"), ports.available ? ports.api : QStringLiteral("unavailable"));
    report.line(QStringLiteral("In use"),
                midi ? fromStd(appSettings.midiDeviceName) : QStringLiteral("(audio input)"));
    for (const QString& name : ports.names)
        report.line(QStringLiteral("Device"), name);

    report.heading(QStringLiteral("Setup"));
    const InstrumentTuning& instrument = currentInstrument(instruments, appSettings);
    // Strings are named with 0 as the key, while the box below uses the key in use, so the same
    // pitch can be spelt differently in the two lines.
    QStringList strings;
    for (const int note : instrument.strings)
        strings << fromStd(music::noteName(note, 0));
    report.line(QStringLiteral("Instrument"),
                QStringLiteral("%1 (id %2: %3, %4 frets)")
                    .arg(fromStd(instrument.name), QString::number(instrument.id),
                         strings.join(QLatin1Char(' ')), QString::number(instrument.maxFret)));
    report.line(QStringLiteral("Mode"), fromStd(gameModeName(appSettings.gameMode)));
    // Written as the bare number of fifths, not as a key name.
    report.line(QStringLiteral("Key"), QString::number(appSettings.keyFifths));
    report.line(QStringLiteral("Scale"), fromStd(music::scaleTypeToString(appSettings.scaleType)));
    report.line(QStringLiteral("Box"),
                QStringLiteral("%1 to %2")
                    .arg(fromStd(music::noteName(appSettings.box.fromNote, appSettings.keyFifths)),
                         fromStd(music::noteName(appSettings.box.toNote, appSettings.keyFifths))));
    report.line(QStringLiteral("Fretboard view"),
                appSettings.fretboardView ? QStringLiteral("On") : QStringLiteral("Off"));
    // With the scale hidden the intervals setting isn't mentioned, even if it is on.
    report.line(QStringLiteral("Show scale"), !appSettings.showScale ? QStringLiteral("Off")
                                              : appSettings.showScaleIntervals
                                                  ? QStringLiteral("On, intervals")
                                                  : QStringLiteral("On, note names"));
    return report.text();
}

void MainWindow::onSystemInfo()
{
    const DialogScope scope(*this);
    SystemInfoDialog dialog(this, systemInfo());
    dialog.setObjectName(QStringLiteral("SystemInfoDialog"));
    dialog.exec();
}

// Switching off is the moment when the log holds what was wanted, so that is when a copy is
// offered. setVerboseDiagnostics itself never asks, and can be called without a dialog coming up.
void MainWindow::toggleExtraDiagnostics()
{
    const bool on = !verboseDiagnostics;
    setVerboseDiagnostics(on);
    if (!on)
        offerToSaveLog();
}

// The one place that changes the flag, so that the pipeline, the label in the window and the
// menu's tick stay in step with it. The label and the action may be null and are then left out.
void MainWindow::setVerboseDiagnostics(bool on)
{
    verboseDiagnostics = on;
    pipeline->setVerboseDiagnostics(on);
    if (lblDiagnostics)
        lblDiagnostics->setVisible(on);
    if (actionExtraDiagnostics)
        actionExtraDiagnostics->setChecked(on);
    if (!on) {
        qInfo().noquote() << "===== Extra diagnostic logging OFF =====";
        return;
    }
    qInfo().noquote() << "===== Extra diagnostic logging ON =====";
    // The report is logged line by line, so each line becomes an entry of its own, and noquote()
    // keeps Qt from putting quotes round it and escaping characters.
    for (const QString& line : systemInfo().split(QLatin1Char('\n')))
        qInfo().noquote() << line;
    qInfo().noquote()
        << "Columns: ms, reason, rms, floor, env, peak, conf, freq, stable, onset, rise, backlog";
}

void MainWindow::offerToSaveLog()
{
    // Kept outside the block so that this dialog's scope ends before saveLogCopy opens one of its
    // own.
    int answer = 0;
    {
        const DialogScope scope(*this);
        answer = showMessageBox(
            this, tr("Diagnostic Logging"), tr("Save a copy of the log?"),
            tr("For help with how %1 hears your instrument, save a copy of the log and e-mail it "
               "to %2, with a note of what you played and what went wrong.")
                .arg(QStringLiteral("Pelicorda"), QLatin1String(kSupportAddress)),
            kButtonsYesNo, QMessageBox::NoButton);
    }
    if (answer == QMessageBox::Yes)
        saveLogCopy();
}

// The files the program itself writes or keeps. saveLogCopy refuses them as a target, since a copy
// would overwrite settings, answers or a log; a new file of this kind belongs in the list too.
QStringList MainWindow::ownFiles() const
{
    return {store.fileName(), answers->path(), activeLogFilePath(), logFilePath(),
            previousLogFilePath()};
}

void MainWindow::saveLogCopy()
{
    const DialogScope scope(*this);
    // The name carries the time to the minute, so two copies made within the same minute get the
    // same suggestion.
    const QString name =
        QStringLiteral("pelicorda-log-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmm")));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Log"), QDir(desktop).filePath(name), tr("Log files (*.txt *.log)"));
    // An empty path means the dialog was cancelled, which ends quietly with no message.
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    // The order matters: ownFiles() also holds the active log, so that one is tested first to get
    // its own explanation. The copy is tried only after both tests, and its result picks between
    // the last two messages.
    if (isActiveLog(path))
        showMessageBox(
            this, tr("Diagnostic Logging"), tr("Couldn't save the log"),
            tr("%1 is the log Pelicorda is writing now. Please choose another name or folder.")
                .arg(shown),
            kButtonsOk, QMessageBox::Ok);
    else if (isOneOf(path, ownFiles()))
        showMessageBox(this, tr("Diagnostic Logging"), tr("Couldn't save the log"),
                       ownFileText(shown), kButtonsOk, QMessageBox::Ok);
    else if (copyLogTo(path))
        showMessageBox(
            this, tr("Diagnostic Logging"), tr("Log saved"),
            tr("Saved to %1").arg(shown) + QStringLiteral("\n\n") +
                tr("Please e-mail it to %1 with a note of what you played and what went wrong.")
                    .arg(QLatin1String(kSupportAddress)),
            kButtonsOk, QMessageBox::Ok);
    else
        showMessageBox(this, tr("Diagnostic Logging"), tr("Couldn't save the log"),
                       tr("The log couldn't be saved to %1. Please try somewhere else.").arg(shown),
                       kButtonsOk, QMessageBox::Ok);
}

// Gives a mailto address with the program, version and system in the subject. The subject is
// percent-encoded, since a space or "&" in a system name would break the link. Both parts go in
// with one arg() call, so the "%20" of an encoded space isn't taken for a place marker.
QUrl MainWindow::supportMailUrl()
{
    const QString subject =
        QStringLiteral("%1 %2 on %3")
            .arg(QStringLiteral("Pelicorda"), QString::fromLatin1(version::kCurrent), osName());
    return QUrl(QStringLiteral("mailto:%1?subject=%2")
                    .arg(QLatin1String(kSupportAddress),
                         QString::fromLatin1(QUrl::toPercentEncoding(subject))));
}

void MainWindow::onEmailSupport()
{
    // True means the request was passed on, not that a mail was sent. On failure the address is
    // shown in a message, so the player can still write by other means.
    if (QDesktopServices::openUrl(supportMailUrl()))
        return;
    const DialogScope scope(*this);
    showMessageBox(
        this, tr("Email Support"), tr("Couldn't open your email app"),
        tr("Please e-mail %1 with a note of what went wrong.").arg(QLatin1String(kSupportAddress)),
        kButtonsOk, QMessageBox::Ok);
}
