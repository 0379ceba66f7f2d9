#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char* argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QStringLiteral("pelicorda"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelicorda"));
    QSettings::setDefaultFormat(QSettings::IniFormat);

    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
