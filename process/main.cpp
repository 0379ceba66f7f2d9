#include "process/filelogger.h"
#include "listening/audiocapture.h"
#include "mainwindow/mainwindow.h"
#include "process/quitsignals.h"
#include "process/restart.h"
#include "process/singleinstance.h"
#include "dialogs/messagebox.h"
#include "platform/desktopentry.h"
#include "platform/macquithandler.h"
#include "resources/resources.h"
#include "storage/settingsfile.h"
#include "storage/settingsstore.h"
#include "storage/version.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// A start-up dialog may have led to quitting, or a quit may have come while one was open.
bool quitEarly(const MainWindow& window)
{
    if (window.isVisible() && !quitRequested())
        return false;
    qInfo() << "Quit before the main event loop started";
    return true;
}

// Where QSettings keeps the store, found without opening it.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QCoreApplication::organizationName() + QLatin1Char('/') +
           QCoreApplication::applicationName() + QStringLiteral(".ini");
}

// A second copy would save over the first one's settings when it closes.
bool askToBringForward()
{
    const QString app = QStringLiteral("Pelicorda");
    return showMessageBox(nullptr, app,
                          QCoreApplication::translate("main", "%1 is already running").arg(app),
                          QCoreApplication::translate(
                              "main", "Only one copy runs at a time, so that neither saves "
                                      "over the other's settings. Show the running copy?"),
                          kButtonsYesNo, QMessageBox::Yes) == QMessageBox::Yes;
}

// After a settings import: the AppImage when the program runs from one, else this executable.
void restartProgram()
{
    const RestartCommand command =
        restartCommand(qEnvironmentVariable("APPIMAGE"), QCoreApplication::applicationFilePath(),
                       QCoreApplication::arguments());
    qInfo().noquote() << "Restarting" << command.program;
    if (!QProcess::startDetached(command.program, command.arguments, QString()))
        qWarning().noquote() << "Couldn't restart" << command.program;
}

// Closing saves, as Quit does; a window already closed has saved.
int finish(std::unique_ptr<MainWindow> window, SingleInstance& instance, int code)
{
    if (window->isVisible())
        window->close();
    if (window->isRestartPending()) {
        // The next copy must find the store and the log free, or it would take itself for a second
        // one.
        instance.release();
        releaseLogLock();
        restartProgram();
    }
    window.reset();
    return code;
}

int run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals();
    macquithandler::install();
    QApplication::setWindowIcon(QIcon(resources::kLogo));
    // First of all, before any file is touched: a copy refused here leaves the running one's
    // store and log as they are (it says so on the standard error only).
    SingleInstance instance(storePath());
    if (!instance.claim()) {
        qInfo() << "Another copy of the program is running with the same settings";
        if (!quitRequested() && askToBringForward())
            instance.bringForwardRunningCopy();
        return 0;
    }
    installFileLogger();
    qInfo().noquote() << "Pelicorda"
                      << QLatin1String(version::kCurrent.data(),
                                       static_cast<qsizetype>(version::kCurrent.size()))
                      << "starting";
    // Before any handle reads the store (the first one is the one told it is damaged).
    settingsstore::recoverInterruptedSave(storePath());
    const auto unreadable = keepCopyOfUnreadableSettings();
    // The program's one handle on the store, handed to the window and the parts it makes.
    QSettings& store = settingsstore::handle();
    auto window = std::make_unique<MainWindow>(store, std::make_unique<AudioCapture>());
    QObject::connect(&instance, &SingleInstance::bringForwardRequested, window.get(),
                     [w = window.get()] {
                         w->showNormal();
                         w->raise();
                         w->activateWindow();
                     });
    window->settingsRestore();
    window->show();
    if (quitEarly(*window))
        return finish(std::move(window), instance, 0);
    if (unreadable)
        window->reportUnreadableSettings(*unreadable);
    window->checkDesktopEntry();
    window->offerWhatsNew();
    if (quitEarly(*window))
        return finish(std::move(window), instance, 0);
    window->startListening();
    window->checkForUpdatesAtStartup();
    window->offerGettingStarted();
    if (quitEarly(*window))
        return finish(std::move(window), instance, 0);
    return finish(std::move(window), instance, app.exec());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QStringLiteral("pelicorda"));
    QGuiApplication::setDesktopFileName(desktopentry::runningEntryName());
    QSettings::setDefaultFormat(QSettings::IniFormat);

    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::printf("ERROR: %s\n", e.what());
        std::fflush(stdout);
        return -1;
    }
}
