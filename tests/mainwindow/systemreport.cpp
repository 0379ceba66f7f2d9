// Prints the window's system report on the offscreen platform with the screens of the
// configuration file named as the one argument (see Qt's offscreen platform: "configfile").

#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: system_report SCREENS.json\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + argv[1]);
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QStringLiteral("pelicorda"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication app(argc, argv);
    MainWindow window;
    window.settingsRestore();
    std::printf("%s\n", window.systemInfo().toUtf8().constData());
    return 0;
}
