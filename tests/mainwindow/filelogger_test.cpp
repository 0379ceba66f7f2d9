#include "process/filelogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(FileLogger, FormatsOneLinePerMessage)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    const QMessageLogContext context("pitch.cpp", 42, "detect", "default");
    struct Case
    {
        QtMsgType type;
        const char* level;
    };
    for (const auto& c :
         {Case{QtDebugMsg, "DEBUG"}, Case{QtInfoMsg, "INFO"}, Case{QtWarningMsg, "WARN"},
          Case{QtCriticalMsg, "ERROR"}, Case{QtFatalMsg, "FATAL"}})
        EXPECT_EQ(
            formatLogLine(c.type, context, "A4 at 440 Hz", when),
            QString("[2026-03-04 05:06:07.089] [%1] A4 at 440 Hz (pitch.cpp:42)").arg(c.level));
    EXPECT_EQ(formatLogLine(QtInfoMsg, QMessageLogContext(), "no place", when),
              "[2026-03-04 05:06:07.089] [INFO] no place (:0)");
}

// The line was built in two passes, so a message holding "%1".."%4" (a device or box name) took
// the line number and left a literal "%5": "Mic 174 %2 (USB) ... audiocapture.cpp:%5".
TEST(FileLogger, AMessageWithPlaceMarkersComesOutAsItWentIn)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    const QMessageLogContext context("audiocapture.cpp", 174, "connect", "default");
    for (const char* message : {"Audio device Mic %1 %2 (USB) not found", "%4%3%2%1",
                                "%5 %9 %10 %99", "100% %L1 %", "box \"%1\""})
        EXPECT_EQ(formatLogLine(QtWarningMsg, context, QString::fromUtf8(message), when),
                  QStringLiteral("[2026-03-04 05:06:07.089] [WARN] ") + QString::fromUtf8(message) +
                      QStringLiteral(" (audiocapture.cpp:174)"))
            << message;
}

// Saving a copy of the log onto the log itself opened it for writing first, which emptied it:
// "Log saved", and the next line landed after a run of NUL bytes. However the path is written,
// it is refused and the log goes on whole.
TEST(FileLogger, ACopyOfTheLogOntoItselfIsRefusedAndTheLogKept)
{
    installFileLogger();
    qWarning() << "before the copy";
    const QString log = activeLogFilePath();
    const QFileInfo info(log);
    const QString link = QDir::temp().filePath(
        QStringLiteral("pelicorda-log-link-%1.log").arg(QCoreApplication::applicationPid()));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(log, link));
    const QString dotted =
        info.absolutePath() + "/../" + info.dir().dirName() + "/" + info.fileName();
    for (const QString& same : {log, link, dotted}) {
        EXPECT_TRUE(isActiveLog(same)) << same.toStdString();
        EXPECT_FALSE(copyLogTo(same)) << same.toStdString();
    }
    qWarning() << "after the copy";
    const QString copy = QDir::temp().filePath(
        QStringLiteral("pelicorda-log-copy-%1.txt").arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(isActiveLog(copy));
    EXPECT_TRUE(copyLogTo(copy));
    qInstallMessageHandler(nullptr);

    QFile current(log);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray text = current.readAll();
    EXPECT_FALSE(text.contains('\0'));
    EXPECT_TRUE(text.contains("before the copy"));
    EXPECT_TRUE(text.contains("after the copy"));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("after the copy"));
    QFile::remove(link);
    QFile::remove(copy);
}

// After a settings import the program starts itself again while the old process still ends; the
// new one took itself for a second copy and logged to pelicorda-<pid>.log.
TEST(FileLogger, ReleasingTheLockLetsTheNextCopyTakeTheSharedLog)
{
    installFileLogger();
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(activeLogFilePath(), logFilePath());
    QLockFile next(logFilePath() + ".lock");
    EXPECT_FALSE(next.tryLock(0)) << "this copy holds the shared log";
    releaseLogLock();
    EXPECT_TRUE(next.tryLock(0));
}

TEST(FileLogger, KeepsThePreviousRunsLogBesideTheNewOne)
{
    QDir().mkpath(QFileInfo(logFilePath()).absolutePath());
    QFile::remove(previousLogFilePath());
    {
        QFile old(logFilePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the last run\n");
    }
    installFileLogger();
    qWarning() << "a warning of this run";
    qInstallMessageHandler(nullptr);

    QFile previous(previousLogFilePath());
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "the last run\n");

    QFile current(logFilePath());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(current.readAll());
    EXPECT_TRUE(text.contains("] [DEBUG] Logging to " + logFilePath())) << text.toStdString();
    EXPECT_TRUE(text.contains("] [WARN] a warning of this run (")) << text.toStdString();
    EXPECT_TRUE(text.contains("filelogger_test.cpp:")) << "the source place is in every line";
}

TEST(FileLogger, ASecondCopyRunningBesideTheFirstKeepsALogOfItsOwn)
{
    QDir().mkpath(QFileInfo(logFilePath()).absolutePath());
    {
        QFile first(logFilePath());
        ASSERT_TRUE(first.open(QIODevice::WriteOnly));
        first.write("the running copy\n");
    }
    // Another copy holds the shared log.
    QLockFile running(logFilePath() + ".lock");
    ASSERT_TRUE(running.tryLock(0));
    installFileLogger();
    qWarning() << "the second copy";
    qInstallMessageHandler(nullptr);

    EXPECT_NE(activeLogFilePath(), logFilePath());
    QFile first(logFilePath());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "the running copy\n") << "the first copy's log is left alone";
    QFile own(activeLogFilePath());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(own.readAll()).contains("the second copy"));
    own.remove();
}

// A second copy's log stays a day after the copy ends, then the copy holding the shared log
// removes it; a running copy's log stays however old it is.
TEST(FileLogger, LogsOfEndedCopiesGoAfterADay)
{
    const QDir folder = QFileInfo(logFilePath()).absoluteDir();
    QDir().mkpath(folder.path());
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const auto make = [&](qint64 pid, int daysOld) {
        const QString path = folder.filePath(QStringLiteral("pelicorda-%1.log").arg(pid));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a copy's log\n");
        file.flush(); // else the write at closing would make it new again
        file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld),
                         QFileDevice::FileModificationTime);
        return path;
    };
    const QString endedOld = make(gone, 2);
    const QString running = make(QCoreApplication::applicationPid(), 2);
    installFileLogger();
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(QFile::exists(endedOld));
    EXPECT_TRUE(QFile::exists(running));
    QFile::remove(running);

    const QString endedRecent = make(gone, 0);
    installFileLogger();
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(QFile::exists(endedRecent)) << "less than a day old";
    QFile::remove(endedRecent);
}
