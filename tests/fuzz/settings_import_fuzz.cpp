// libFuzzer target for importing a settings file: any bytes must be refused or taken in without
// a crash, a hang or unbounded memory; a refused file leaves the store as it was, an accepted
// one keeps this computer's keys, brings no marker keys, and no array claims entries it lacks.

#include "storage/appsettings.h"
#include "storage/settingstransfer.h"
#include "testsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QString scratchFolder()
{
    const QString folder =
        QDir::tempPath() +
        QStringLiteral("/pelicorda-import-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    return folder;
}

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = scratchFolder();
    static qint64 run = 0;
    qInstallMessageHandler(quiet);
    // Qt keeps parsed files by name; fresh names keep one input's file from standing for another.
    ++run;
    const QString input = folder + QStringLiteral("/input-%1.ini").arg(run);
    const QString storePath = folder + QStringLiteral("/store-%1.ini").arg(run);
    {
        QFile file(input);
        require(file.open(QIODevice::WriteOnly), "the input is written");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        QSettings store(storePath, QSettings::IniFormat);
        store.setValue(QStringLiteral("GameMode"), 3);
        store.setValue(QStringLiteral("audio/deviceName"), QStringLiteral("Mic"));
        store.setValue(QStringLiteral("window/x"), 10);

        const int checked = settingstransfer::check(input, testsupport::store());
        const int result = settingstransfer::importFrom(input, store);
        require(result == checked, "import refuses what check refuses");
        if (result != settingstransfer::kOk) {
            require(store.allKeys().size() == 3 &&
                        store.value(QStringLiteral("GameMode")).toInt() == 3,
                    "a refused file leaves the store as it was");
        } else {
            require(store.value(QStringLiteral("audio/deviceName")).toString() ==
                        QStringLiteral("Mic"),
                    "devices stay");
            require(store.value(QStringLiteral("window/x")).toInt() == 10,
                    "the window's place stays");
            for (const QString& key : store.allKeys()) {
                require(!key.startsWith(QStringLiteral("PelicordaExport/")), "no marker keys");
                if (key.endsWith(QStringLiteral("/size")) && store.value(key).toLongLong() > 0) {
                    const QString group = key.left(key.size() - 5);
                    store.beginGroup(group);
                    require(store.childGroups().size() >=
                                store.value(QStringLiteral("size")).toLongLong(),
                            "no array claims entries it lacks");
                    store.endGroup();
                }
            }
            AppSettings read;
            readAppSettings(store, read);
            require(read.soundEffectVolume >= 0.0f && read.soundEffectVolume <= 1.0f,
                    "the volume is in range");
        }
    }
    QFile::remove(input);
    QFile::remove(storePath);
    return 0;
}
