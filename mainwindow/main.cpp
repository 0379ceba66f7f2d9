/*
 * Names the application, then builds the window, shows it and runs the event loop. Start-up steps
 * can open dialogs before app.exec() runs, so quitEarly() is asked between groups of them. Once
 * the window exists, each return from run() goes through finish(), which closes it if still open,
 * starts a new process if a restart is pending and then destroys it.
 */
#include "mainwindow/filelogger.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quitsignals.h"
#include "mainwindow/restart.h"
#include "platform/macquithandler.h"
#include "resources/resources.h"
#include "storage/instruments.h"
#include "storage/settingsfile.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QSettings>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// A start-up dialog may have led to quitting, or a quit may have come while one was open.
bool quitEarly(const MainWindow& window)
{
    // A quit that comes before exec() has no loop to end, so it is read from its traces: the
    // window is gone or a quit was requested.
    if (window.isVisible() && !quitRequested())
        return false;
    qInfo() << "Quit before the main event loop started";
    return true;
}

// After a settings import: the AppImage when the program runs from one, else this executable.
void restartProgram()
{
    const RestartCommand command = restartCommand(qEnvironmentVariable("APPIMAGE"), QCoreApplication::applicationFilePath(),
                                                  QCoreApplication::arguments());
    qInfo().noquote() << "Restarting" << command.program;
    if (!QProcess::startDetached(command.program, command.arguments, QString()))
        qWarning().noquote() << "Couldn't restart" << command.program;
}

// Closing saves, as Quit does; a window already closed has saved.
int finish(std::unique_ptr<MainWindow> window, int code)
{
    if (window->isVisible())
        window->close();
    if (window->isRestartPending())
        restartProgram();
    window.reset();
    return code;
}

int run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals();
    macquithandler::install();
    QApplication::setWindowIcon(QIcon(resources::kLogo));
    // Comes before the window, whose start-up steps write to the store: a later copy might not be
    // the file as it was found.
    const auto unreadable = keepCopyOfUnreadableSettings();
    appInstruments().loadUserInstruments();
    auto window = std::make_unique<MainWindow>();
    window->settingsRestore();
    window->show();
    if (quitEarly(*window))
        return finish(std::move(window), 0);
    if (unreadable)
        window->reportUnreadableSettings(*unreadable);
    window->checkDesktopEntry();
    window->offerWhatsNew();
    if (quitEarly(*window))
        return finish(std::move(window), 0);
    window->startListening();
    window->checkForUpdatesAtStartup();
    window->offerGettingStarted();
    if (quitEarly(*window))
        return finish(std::move(window), 0);
    // The arguments may be evaluated in either order; the window lives through exec() regardless,
    // held by the local or by the parameter.
    return finish(std::move(window), app.exec());
}

} // namespace

int main(int argc, char* argv[])
{
    // QSettings finds its file by the organization and application names and the default format,
    // so these are set before the window opens the store.
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QStringLiteral("pelicorda"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelicorda"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    installFileLogger();

    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::printf("ERROR: %s\n", e.what());
        std::fflush(stdout);
        return -1;
    }
}
