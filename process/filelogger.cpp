#include "process/filelogger.h"

#include "storage/samefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_logMutex;
FILE* g_logFile = nullptr;
QString g_activePath;
// Held for the whole run by the copy that writes the shared log.
QLockFile* g_logLock = nullptr;

// A second copy's own log stays for a day after that copy ends, long enough to be sent with a
// report; the copy that holds the shared log then removes it, so they do not pile up.
constexpr qint64 kKeepEndedCopyLogSecs = 24 * 60 * 60;

bool isRunning(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void removeLogsOfEndedCopies(const QString& folder)
{
    const QRegularExpression name(QStringLiteral("^pelicorda-(\\d+)\\.log$"));
    const QDateTime dayAgo = QDateTime::currentDateTime().addSecs(-kKeepEndedCopyLogSecs);
    for (const QFileInfo& log :
         QDir(folder).entryInfoList({QStringLiteral("pelicorda-*.log")}, QDir::Files)) {
        const auto match = name.match(log.fileName());
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (match.hasMatch() && ok && !isRunning(pid) && log.lastModified() < dayAgo)
            QFile::remove(log.filePath());
    }
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?";
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        const QByteArray line =
            formatLogLine(type, context, message, QDateTime::currentDateTime()).toUtf8() + '\n';
        std::lock_guard lock(g_logMutex);
        if (g_logFile) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), g_logFile);
            std::fflush(g_logFile);
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}

QString logDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

} // namespace

QString logFilePath()
{
    return logDirectory() + QStringLiteral("/pelicorda.log");
}

QString previousLogFilePath()
{
    return logDirectory() + QStringLiteral("/pelicorda.log.prev");
}

QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                      const QDateTime& when)
{
    // One pass: the message may hold "%1" itself and must come out as it went in.
    return QStringLiteral("[%1] [%2] %3 (%4:%5)")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             QLatin1String(levelName(type)), message,
             QString::fromUtf8(context.file ? context.file : ""), QString::number(context.line));
}

void releaseLogLock()
{
    std::lock_guard lock(g_logMutex);
    if (g_logLock)
        g_logLock->unlock();
}

QString activeLogFilePath()
{
    return g_activePath;
}

bool isActiveLog(const QString& path)
{
    return isSameFile(path, activeLogFilePath());
}

bool copyLogTo(const QString& path)
{
    if (isActiveLog(path))
        return false; // opening it to write would empty the log being copied
    std::lock_guard lock(g_logMutex);
    if (!g_logFile)
        return false;
    std::fflush(g_logFile);
    QFile log(g_activePath);
    QSaveFile copy(path);
    if (!log.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        return false;
    // Nothing may log while the mutex is held, so failures are only returned.
    const QByteArray text = log.readAll();
    return copy.write(text) == text.size() && copy.commit() &&
           QFileInfo(path).size() == text.size();
}

void installFileLogger()
{
    QDir().mkpath(logDirectory());
    if (!g_logLock) {
        auto* lock = new QLockFile(logFilePath() + QStringLiteral(".lock"));
        lock->setStaleLockTime(0); // only a lock whose process has gone is stale
        if (lock->tryLock(0))
            g_logLock = lock;
        else
            delete lock;
    }
    // A second copy running beside the first keeps a log of its own, so the first one's stays.
    const QString path =
        g_logLock ? logFilePath()
                  : logDirectory() +
                        QStringLiteral("/pelicorda-%1.log").arg(QCoreApplication::applicationPid());
    if (g_logLock) {
        removeLogsOfEndedCopies(logDirectory());
        if (QFile::exists(previousLogFilePath()))
            QFile::remove(previousLogFilePath());
        if (QFile::exists(path))
            QFile::rename(path, previousLogFilePath());
    }

    {
        std::lock_guard lock(g_logMutex);
        if (g_logFile)
            std::fclose(g_logFile);
        g_logFile = std::fopen(QFile::encodeName(path).constData(), "w");
        g_activePath = path;
    }
    if (!g_logFile)
        std::fprintf(stderr, "Failed to open log file: %s\n", path.toUtf8().constData());
    qInstallMessageHandler(writeMessage);
    qDebug().noquote() << "Logging to" << path;
}
