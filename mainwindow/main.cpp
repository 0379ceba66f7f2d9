#include "mainwindow/filelogger.h"
#include "mainwindow/mainwindow.h"
#include "resources/resources.h"
#include "storage/instruments.h"
#include "storage/settingsfile.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

bool quitEarly(const MainWindow& window)
{
    if (window.isVisible())
        return false;
    qInfo() << "Quit before the main event loop started";
    return true;
}

int run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(resources::kLogo));
    const auto unreadable = keepCopyOfUnreadableSettings();
    appInstruments().loadUserInstruments();
    auto window = std::make_unique<MainWindow>();
    window->settingsRestore();
    window->show();
    if (unreadable)
        window->reportUnreadableSettings(*unreadable);
    if (quitEarly(*window))
        return 0;
    window->startListening();
    if (quitEarly(*window))
        return 0;

    const int code = app.exec();
    window.reset();
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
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
