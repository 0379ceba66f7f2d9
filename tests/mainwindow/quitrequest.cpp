// A run of the program, as main() makes it, that receives the macOS Quit request from the
// stand-in of the system: "modal" sends it while the settings dialog is open, "plain" with
// nothing open; "signal" sends SIGTERM with extra diagnostic logging on. Prints what it saw;
// exits with the event loop's code.

#include "mainwindow/mainwindow.h"
#include "process/quitsignals.h"
#include "platform/appleevents.h"
#include "platform/macquithandler.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QStringLiteral("pelicorda"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication app(argc, argv);
    macquithandler::install();
    const bool modal = argc > 1 && std::strcmp(argv[1], "modal") == 0;

    MainWindow window;
    window.settingsRestore();
    window.show();
    window.settings().gameMode = GameMode::Scales; // a change only a save at close would keep
    QTimer::singleShot(0, [] { appleevents::finishLaunching(); });
    if (argc > 1 && std::strcmp(argv[1], "signal") == 0) {
        quitOnTerminationSignals();
        window.setVerboseDiagnostics(true); // closing would offer to save the log
        QTimer::singleShot(400, [] { std::raise(SIGTERM); });
    } else if (modal) {
        QTimer::singleShot(50, &window, &MainWindow::openSettings);
        QTimer::singleShot(400, [] {
            std::printf("modal before quit: %s\n",
                        QApplication::activeModalWidget() ? "yes" : "no");
            appleevents::sendQuitEvent();
        });
    } else {
        QTimer::singleShot(400, [] { appleevents::sendQuitEvent(); });
    }
    // Should the request go unheard, the run ends with a code of its own.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });

    const int code = app.exec();
    std::printf("modal after quit: %s\n", QApplication::activeModalWidget() ? "yes" : "no");
    if (window.isVisible())
        window.close();
    std::fflush(stdout);
    return code;
}
