// The settings store as a file: a program killed while saving leaves a readable store, and a
// store that cannot be read in full is copied aside before it is saved over.

#include "storage/highscores.h"
#include "storage/settingsfile.h"

#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

TEST(SettingsFile, AProgramKilledWhileSavingAHighScoreLeavesTheTableReadable)
{
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set only in the writer's environment, so its settings land in the temporary folder while
    // this process opens the same file by its full path.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString file = config.filePath(QStringLiteral("com.pelicorda/killed.ini"));
    const QString name = highscores::settingsName(HighScoreKey{});

    // The fixed seed gives the same delays on each run, although where a kill lands still depends
    // on the machine.
    std::mt19937 random(7);
    int lastBest = 0;
    // The rounds share one file, so each writer starts from what the last killed one left behind.
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(HIGHSCORE_WRITER), {QStringLiteral("killed")});
        ASSERT_TRUE(writer.waitForStarted());
        // Makes sure that a score exists before the kill. From the second round on it is already
        // there, so the wait ends at once and the kill may also hit the writer while it starts.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QSettings(file, QSettings::IniFormat).contains("HighScores/" + name); },
            5000));
        QTest::qWait(std::uniform_int_distribution(5, 80)(random));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());

        const QSettings store(file, QSettings::IniFormat);
        ASSERT_EQ(store.status(), QSettings::NoError) << "round " << round;
        // The count must be the same in each round, so a store cut short would show up as missing
        // keys.
        EXPECT_EQ(store.allKeys().size(), 401) << "round " << round;
        bool ok = false;
        const int best = store.value("HighScores/" + name).toInt(&ok);
        ASSERT_TRUE(ok) << "round " << round;
        // Equal is allowed, as a writer may be killed before it saves a better score.
        EXPECT_GE(best, lastBest) << "a best score went back";
        lastBest = best;
    }
}

TEST(SettingsFile, AnUnreadableStoreIsCopiedAsideAndWhatCouldBeReadGoesOn)
{
    testsupport::resetStoredSettings();
    EXPECT_FALSE(keepCopyOfUnreadableSettings()) << "an empty store is fine";
    highscores::record(testsupport::store(), HighScoreKey{}, 40);
    EXPECT_FALSE(keepCopyOfUnreadableSettings()) << "a clean store is fine";

    const QString file = QSettings().fileName();
    QByteArray damaged;
    {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The damage goes after the valid content, so the score of 40 stays readable while the
        // file as a whole reports an error.
        damaged = in.readAll() + QByteArray("\n[Other\n\x01\xff broken", 18);
    }
    {
        QFile out(file);
        // The block closes the file when it ends, so the damaged bytes are written out before the
        // store is checked.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
    }

    const auto found = keepCopyOfUnreadableSettings();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, file);
    QFile copy(found->keptCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << found->keptCopy.toStdString();
    EXPECT_EQ(copy.readAll(), damaged) << "the copy is the file as it was found";
    EXPECT_EQ(highscores::best(testsupport::store(), HighScoreKey{}), 40)
        << "what could be read is still there";

    // Saving comes after the copy is made, because this write replaces the damaged file.
    highscores::record(testsupport::store(), HighScoreKey{}, 50);
    EXPECT_EQ(QSettings().status(), QSettings::NoError) << "the next save writes a clean store";
    EXPECT_EQ(highscores::best(testsupport::store(), HighScoreKey{}), 50);
    // The copy is a separate file, so resetting the settings wouldn't remove it.
    QFile::remove(found->keptCopy);
}
