#pragma once

// Remembers every judged answer in the history database without the GUI thread ever waiting
// for the disk: record() queues the answer, and a writer thread of its own stores the queue in
// one transaction every few hundred milliseconds. A file that cannot be read is set aside and a
// new one started; a disk that refuses to store is reported once, and practice goes on.
// The GUI thread reads through a connection of its own.

#include "storage/historydatabase.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class AnswerHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFlushEveryMs = 250;
    static constexpr std::size_t kMaxQueued = 10000; // answers kept while the disk refuses

    // The file in the program's data folder, beside the log.
    static QString defaultPath();

    explicit AnswerHistory(const QString& path, QObject* parent = nullptr);
    ~AnswerHistory() override; // stores what is queued first

    const QString& path() const { return file; }
    // GUI thread; costs a copy into the queue.
    void record(const history::Answer& answer);
    // Waits until the writer has opened the file and every answer recorded so far has been
    // stored or refused.
    void flush();

    // GUI thread, through its own connection, opened on first use; every answer recorded before
    // the call is read.
    std::vector<history::Answer> read(const history::Filter& filter);
    bool clear();

signals:
    // Something the player should know, for the status bar: a file set aside, a full disk.
    void problem(const QString& message);

private:
    void writerLoop();
    void report(const QString& message);
    bool openReader();

    QString file;
    QString readerConnection;
    bool readerOpen = false;

    std::mutex lock; // guards everything below
    std::condition_variable wake;
    std::condition_variable stored;
    std::deque<history::Answer> queue;
    std::uint64_t recordedCount = 0;
    std::uint64_t handledCount = 0; // stored, or refused by the disk
    bool flushWanted = false;
    bool writerOpened = false; // the writer has opened (and if need be repaired) the file
    bool stopping = false;
    bool writeFailed = false; // reported once; the next success clears it
    std::thread writer;
};
