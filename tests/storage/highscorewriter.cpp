// Saves ever better scores into a settings store until it is killed, for the tests that kill it
// while it saves. Arguments: the store's application name, and "--nearly-full" to let the store
// grow by one entry a save on a disk with room for only a little more than it holds (each save
// that could not be written prints "failed"). The store sits under XDG_CONFIG_HOME; it starts
// with other entries, so a torn file would lose some.

#include "storage/highscores.h"
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const bool nearlyFull = argc > 2 && std::strcmp(argv[2], "--nearly-full") == 0;
    QCoreApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QCoreApplication::setOrganizationName(QStringLiteral("com.pelicorda"));
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    {
        QSettings& store = settingsstore::handle();
        for (int i = 0; i < 400; ++i)
            store.setValue(QStringLiteral("Other/entry%1").arg(i), QString(40, QLatin1Char('x')));
        settingsstore::commit(store);
    }
    if (nearlyFull) {
        // A file may grow only a little past the store: a write beyond that is cut short, as on a
        // full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur =
            static_cast<rlim_t>(QFileInfo(settingsstore::handle().fileName()).size() + 400);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (int score = 1;; ++score) {
        highscores::record(settingsstore::handle(), HighScoreKey{}, score);
        if (!nearlyFull)
            continue;
        QSettings& store = settingsstore::handle();
        // Named by this run, so every save grows the store, whatever earlier runs left.
        store.setValue(
            QStringLiteral("Grow/%1-%2")
                .arg(QString::number(QCoreApplication::applicationPid()), QString::number(score)),
            QString(40, QLatin1Char('g')));
        if (!settingsstore::commit(store)) {
            std::fputs("failed\n", stdout);
            std::fflush(stdout);
        }
    }
}
