// Two copies of the program on one settings store: whichever closed last saved over the other's
// changes. A later copy now finds the first, can bring it forward, and ends.

#include "mainwindow/singleinstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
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
