#pragma once

// The log file: one per run in the application-local data folder, the previous run's beside
// it, every message of the process as one line. Safe to log from any thread.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Opens the log (moving the previous run's aside) and installs the message handler. A log
// that cannot be opened is reported once on standard error; messages are then dropped.
void installFileLogger();

// The log file's path, and the previous run's. A copy started while another runs writes
// activeLogFilePath() instead, a log of its own, and leaves those two alone.
QString logFilePath();
QString previousLogFilePath();
QString activeLogFilePath();

// Lets the next copy of the program take the shared log, for a restart: this copy goes on
// writing to the file it has open.
void releaseLogLock();

// Whether `path` is the log this copy writes, however it is written.
bool isActiveLog(const QString& path);

// Writes the whole log so far to `path` (replacing it whole or not at all). False when no log
// is open, `path` is the log itself, or either file fails.
bool copyLogTo(const QString& path);

// "[time] [LEVEL] message (file:line)".
QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                      const QDateTime& when);
