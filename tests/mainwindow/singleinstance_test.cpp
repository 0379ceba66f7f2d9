// Two copies of the program on one settings store: whichever closed last saved over the other's
// changes. A later copy now finds the first, can bring it forward, and ends.

#include "process/singleinstance.h"

#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

TEST(SingleInstance, ASecondCopyOnTheSameStoreIsRefusedAndBringsTheFirstForward)
{
    QTemporaryDir home;
    const QString store = home.filePath("config/com.pelicorda/pelicorda.ini");
    SingleInstance first(store);
    ASSERT_TRUE(first.claim()) << "the first copy, on a home with no folder yet";
    SingleInstance second(store);
    EXPECT_FALSE(second.claim());
    SingleInstance elsewhere(home.filePath("other.ini"));
    EXPECT_TRUE(elsewhere.claim()) << "another store is another player";

    // The second copy waits for the answer while the first one's loop runs here.
    QSignalSpy forward(&first, &SingleInstance::bringForwardRequested);
    std::atomic<int> answered = -1;
    std::thread asking([&] { answered = second.bringForwardRunningCopy() ? 1 : 0; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered != -1; }, 10000));
    asking.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(forward.count(), 1);

    // A restart lets the next copy be the first.
    first.release();
    SingleInstance next(store);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, NoRunningCopyToAskIsAnAnswerToo)
{
    QTemporaryDir home;
    SingleInstance lone(home.filePath("pelicorda.ini"));
    EXPECT_FALSE(lone.bringForwardRunningCopy());
}

// A copy that is refused opened the log first, as the first thing the program did: where the
// running copy did not hold the log's lock (it had started while an earlier one was ending), the
// refused one moved the running copy's log aside and started its own in its place.
TEST(SingleInstance, ARefusedCopyTouchesNoFileOfTheRunningOne)
{
    QTemporaryDir home;
    SingleInstance running(home.filePath("config/com.pelicorda/pelicorda.ini"));
    ASSERT_TRUE(running.claim());
    const QString logs = home.filePath("data/com.pelicorda/pelicorda");
    ASSERT_TRUE(QDir().mkpath(logs));
    QFile log(logs + "/pelicorda.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("the running copy's log\n");
    log.close();

    QProcess second;
    second.setReadChannel(QProcess::StandardError);
    testsupport::startProgram(second, home, "dummy");
    // It asks whether to bring the running copy forward; a termination signal answers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            second.waitForReadyRead(50);
            return second.peek(1 << 16).contains("Another copy of the program is running") ||
                   second.state() == QProcess::NotRunning;
        },
        20000));
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(20000));

    EXPECT_EQ(QDir(logs).entryList(QDir::Files), QStringList{"pelicorda.log"});
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "the running copy's log\n");
}
