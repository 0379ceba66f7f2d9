// One main for every test executable: a QApplication exists before any test runs, the
// locale and time zone are pinned, and Qt's standard paths point at a test location so no
// test touches the user's own settings or logs. ctest runs tests in parallel processes, so
// each process gets settings and a data folder of its own, removed when it ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>

int main(int argc, char* argv[])
{
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setlocale(LC_ALL, "C");
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(
        QStringLiteral("pelicorda-tests-%1").arg(QCoreApplication::applicationPid()));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QFile::remove(QSettings().fileName());
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .removeRecursively();
    return result;
}
