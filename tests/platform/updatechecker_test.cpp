// The update check against a server on this computer: every kind of answer, and no answer.

#include "platform/updatechecker.h"

#include "versionserver.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Status = UpdateChecker::Status;

// Holds copies of the results, since the checker is gone by the time the caller looks at them.
struct Outcome
{
    Status status;
    QString latest;
};

Outcome checkAgainst(const QUrl& server, int timeoutMs = UpdateChecker::kTimeoutMs)
{
    UpdateChecker checker(server);
    checker.setTimeoutMs(timeoutMs);
    // Must exist before check(), which may finish before it returns.
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    checker.check();
    // The count is tested first because wait() looks for a further signal and would run into its
    // five seconds if the only one had already come.
    EXPECT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
    return {checker.status(), checker.latestVersion()};
}

TEST(UpdateChecker, EachAnswerOfTheServerGivesItsOutcome)
{
    // The running version is 3.001, as the User-Agent below shows. A beta ranks before its
    // release, so 3.001b7 is no update and 3.002b1 is one. "3.2" is trimmed and reported in full
    // as 3.002. The padded body has 30 + 5 + 30 = 65 bytes and is refused for its length, although
    // trimming would leave a valid version.
    const struct
    {
        const char* name;
        QByteArray body;
        Status status;
        const char* latest;
    } cases[] = {
        {"newer, with a line feed", "3.002\n", Status::UpdateAvailable, "3.002"},
        {"newer, written short", " 3.2 ", Status::UpdateAvailable, "3.002"},
        {"the same", "3.001", Status::UpToDate, "3.001"},
        {"older", "2.999", Status::UpToDate, "2.999"},
        {"a beta of this release", "3.001b7", Status::UpToDate, "3.001b7"},
        {"a beta of the next", "3.002b1", Status::UpdateAvailable, "3.002b1"},
        {"an HTML page", "<html>" + QByteArray(190, 'x') + "</html>", Status::Failed, ""},
        {"65 bytes of spaces round a version", QByteArray(30, ' ') + "3.002" + QByteArray(30, ' '),
         Status::Failed, ""},
        {"garbage", "\x01\xff\xfe version", Status::Failed, ""},
        {"empty", "", Status::Failed, ""},
    };
    for (const auto& c : cases) {
        testsupport::VersionServer server(c.body);
        const Outcome outcome = checkAgainst(server.url());
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.latest, QString::fromLatin1(c.latest)) << c.name;
        // Stops the test here if no request arrived, because front() needs a non-empty list. The
        // server is new for each case, so exactly one is expected.
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        // Only the version travels.
        EXPECT_TRUE(server.requests().front().startsWith("GET /version.php HTTP/1.1\r\n"))
            << c.name;
        EXPECT_TRUE(server.requests().front().contains("\r\nUser-Agent: Pelicorda/3.001\r\n"))
            << c.name;
    }
}

TEST(UpdateChecker, NoAnswerARefusedConnectionOrAPlainServerElsewhereFail)
{
    // This server withholds its answer, so the 300 ms limit is what ends the check.
    testsupport::VersionServer slow("3.002", true);
    EXPECT_EQ(checkAgainst(slow.url(), 300).status, Status::Failed);

    // Listening briefly yields a port that was free a moment ago. The number has to be read before
    // close(), after which it is no longer reported.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(checkAgainst(refused).status, Status::Failed);

    // A server named in the settings that is not this computer must speak TLS.
    EXPECT_EQ(checkAgainst(QUrl("http://updates.example.org")).status, Status::Failed);
}

TEST(UpdateChecker, AskingTwiceQuicklySendsOneRequest)
{
    testsupport::VersionServer server("3.002");
    UpdateChecker checker(server.url());
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    EXPECT_EQ(checker.status(), Status::NotYetRun);
    checker.check();
    EXPECT_EQ(checker.status(), Status::Checking);
    // Comes while the first check is under way and must be ignored, not queued.
    checker.check();
    ASSERT_TRUE(finished.wait(5000));
    // Keeps the event loop running a little longer, so that a second request or signal would have
    // time to show up.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(checker.downloadPage(), QUrl(server.url().toString() + "/download"));
}

} // namespace
