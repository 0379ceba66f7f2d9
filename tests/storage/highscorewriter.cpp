// Saves ever better scores into a settings store until it is killed, for the test that kills it
// while it saves. Arguments: the store's application name. The store sits under
// XDG_CONFIG_HOME; it starts with other entries, so a torn file would lose some.

#include "storage/highscores.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    QCoreApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    {
        QSettings store;
        for (int i = 0; i < 300; ++i)
            store.setValue(QStringLiteral("Other/entry%1").arg(i), QString(40, QLatin1Char('x')));
    }
    for (int score = 1;; ++score)
        highscores::record(HighScoreKey{}, score);
}
