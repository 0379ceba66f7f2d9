// Writing the settings store on a disk that cannot take the whole file: the store on disk stays
// as it was, saving goes on once there is room again, and the player is told once. A file size
// limit (RLIMIT_FSIZE) cuts writes short exactly as a full disk does, without needing a small file
// system.

#include "storage/highscores.h"
#include "storage/settingsstore.h"
#include "storage/storedarray.h"

#include "filesizelimit.h"
#include "testsettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::FileSizeLimit;

void fillStore(int entries)
{
    QSettings store;
    for (int i = 0; i < entries; ++i)
        store.setValue(QStringLiteral("Other/entry%1").arg(i), QString(40, QLatin1Char('x')));
    ASSERT_TRUE(settingsstore::commit(store));
}

} // namespace

// Qt renames a temporary file that a full disk cut short over the store and reports no error,
// so without the check the store loses whatever did not fit (a 21 KB store became 16 KB).
TEST(SettingsStore, AWriteCutShortKeepsTheStoreAsItWasAndThePlayerIsToldOnce)
{
    testsupport::resetStoredSettings();
    fillStore(450);
    const QString path = QSettings().fileName();
    const QByteArray before = contentsOf(path);
    ASSERT_GT(before.size(), 20000);

    int told = 0;
    settingsstore::setFailureHandler([&](settingsstore::SaveFailure) { ++told; });
    {
        const FileSizeLimit nearlyFull(16384);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSettings store;
            store.setValue(QStringLiteral("Tunes/new%1").arg(attempt),
                           QStringLiteral("does not fit"));
            EXPECT_FALSE(settingsstore::commit(store));
            const QByteArray after = contentsOf(path);
            EXPECT_TRUE(after == before)
                << "the store on disk is the one before the write: " << after.size() << " bytes, "
                << before.size() << " before";
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".before-save")));
        }
    }
    EXPECT_EQ(told, 1) << "the player is told once";
    EXPECT_TRUE(settingsstore::hasFailed());

    QSettings room;
    room.setValue(QStringLiteral("Tunes/third"), 3);
    EXPECT_TRUE(settingsstore::commit(room)) << "with room again, saving goes on";
    QFile::remove(path + QStringLiteral(".copy"));
    ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".copy"))); // a fresh read, past Qt's cache
    const QSettings disk(path + QStringLiteral(".copy"), QSettings::IniFormat);
    EXPECT_EQ(disk.value(QStringLiteral("Tunes/third")).toInt(), 3);
    EXPECT_EQ(disk.allKeys().size(), 451);
    QFile::remove(path + QStringLiteral(".copy"));
    settingsstore::setFailureHandler({});
}

// A save killed between making Qt's lock file and naming itself in it leaves the lock empty; Qt
// would wait half a minute for it at the next save, the window frozen meanwhile.
TEST(SettingsStore, AnEmptyLockLeftByAKilledSaveDoesNotHoldUpTheNext)
{
    testsupport::resetStoredSettings();
    fillStore(3);
    const QString path = QSettings().fileName();
    QFile lock(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();

    QElapsedTimer saving;
    saving.start();
    QSettings store;
    store.setValue(QStringLiteral("Tunes/after"), 1);
    EXPECT_TRUE(settingsstore::commit(store));
    EXPECT_LT(saving.elapsed(), 10000) << "the save waited for the abandoned lock";
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Tunes/after")).toInt(),
              1);
}

TEST(SettingsStore, KeyLinesAreCountedAndACutLastLineIsNoticed)
{
    struct Row
    {
        const char* name;
        QByteArray text;
        qsizetype keys;
    };
    const Row rows[] = {
        {"empty", "", 0},
        {"general and a group", "[General]\na=1\nb=\"x, y\"\n\n[Group]\nc=@ByteArray(\\0)\n", 3},
        {"cut inside a line", "[General]\na=1\nb=2", -1},
        {"cut after a section", "[General]\na=1\n\n[Gro", -1},
        {"escaped line feed is one key", "[General]\nabc=one\\ntwo\n", 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(settingsstore::keyLinesIn(row.text), row.keys) << row.name;
}

// A stored size far past the entries (size=2147483647 in a 1 KB store) made start-up loop over
// two billion missing entries, logging a line for each.
TEST(SettingsStore, AnArrayIsReadForTheEntriesItHoldsWhateverItsSizeSays)
{
    testsupport::resetStoredSettings();
    {
        QSettings store;
        store.setValue(QStringLiteral("List/1/name"), QStringLiteral("first"));
        store.setValue(QStringLiteral("List/3/name"), QStringLiteral("third"));
        store.setValue(QStringLiteral("List/9/name"), QStringLiteral("past the size"));
        store.setValue(QStringLiteral("List/size"), 5);
        store.setValue(QStringLiteral("Huge/1/name"), QStringLiteral("only"));
        store.setValue(QStringLiteral("Huge/size"), 2147483647);
        ASSERT_TRUE(settingsstore::commit(store));
    }
    QSettings store;
    const int listSize = store.beginReadArray(QStringLiteral("List"));
    EXPECT_EQ(presentArrayIndexes(store, listSize, "List"), (std::vector<int>{0, 2}));
    store.endArray();
    const int hugeSize = store.beginReadArray(QStringLiteral("Huge"));
    EXPECT_EQ(presentArrayIndexes(store, hugeSize, "Huge"), (std::vector<int>{0}));
    store.endArray();
}

// A writer killed at random moments while the disk has no room for a bigger store: whatever the
// moment (even between the new file's rename and its check), the store the next start reads is
// whole, with every entry it had and a best score that never goes back.
TEST(SettingsStore, AProgramKilledWhileSavingOnANearlyFullDiskNeverLeavesAWorseStore)
{
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString file = config.filePath(QStringLiteral("com.pelicorda/nearlyfull.ini"));
    const QString name = highscores::settingsName(HighScoreKey{});

    std::mt19937 random(11);
    int lastBest = 0;
    int failedWrites = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(HIGHSCORE_WRITER),
                     {QStringLiteral("nearlyfull"), QStringLiteral("--nearly-full")});
        ASSERT_TRUE(writer.waitForStarted());
        // Generous ceilings: a busy machine starts the writer and syncs its files slowly.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QSettings(file, QSettings::IniFormat).contains("HighScores/" + name); },
            30000))
            << "round " << round << ": the writer never saved";
        // Every other round waits until the disk has filled, so both sides of that moment are hit
        // however slowly this machine writes.
        QByteArray said;
        if (round % 2 == 1) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    said += writer.readAllStandardOutput();
                    return said.contains("failed\n");
                },
                30000))
                << "round " << round << ": the disk never filled";
        }
        QTest::qWait(std::uniform_int_distribution(5, 120)(random));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());
        said += writer.readAllStandardOutput();
        failedWrites += said.count("failed\n");

        settingsstore::recoverInterruptedSave(file); // as the next start does
        const QSettings store(file, QSettings::IniFormat);
        ASSERT_EQ(store.status(), QSettings::NoError) << "round " << round;
        const QStringList others = store.allKeys().filter(QStringLiteral("Other/"));
        EXPECT_EQ(others.size(), 400) << "round " << round;
        for (const QString& key : others)
            ASSERT_EQ(store.value(key).toString(), QString(40, QLatin1Char('x')))
                << "round " << round << ": " << key.toStdString();
        bool ok = false;
        const int best = store.value("HighScores/" + name).toInt(&ok);
        ASSERT_TRUE(ok) << "round " << round;
        EXPECT_GE(best, lastBest) << "a best score went back";
        lastBest = best;
    }
    EXPECT_GT(failedWrites, 0) << "the disk never filled: the test proved nothing";
}
