#pragma once

// Remembers every judged answer in the history database without the GUI thread ever waiting
// for the disk: record() queues the answer, and a writer thread of its own stores the queue in
// one transaction every few hundred milliseconds. A file that cannot be read is set aside and a
// new one started; a file that cannot be opened or written (a full disk, a read-only file,
// another process holding it locked) is reported once with its reason, practice goes on, and
// both are tried again with every batch, the queue kept up to kMaxQueued answers.
// What the progress window shows is summed up on the writer's thread too (summarize), after the
// answers queued before the request, and handed back by a signal. The GUI thread's own reads
// (read, clear) wait for the writer at most kReadWaitMs, so a locked file never freezes it.

#include "storage/historydatabase.h"
#include "storage/historystats.h"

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
    // The longest the GUI thread waits for the writer (or another process's lock) in a read.
    static constexpr int kReadWaitMs = 250;
    // The longest a write waits for another process's lock before the batch is tried again.
    static constexpr int kWriteWaitMs = 1000;

    // The file in the program's data folder, beside the log.
    static QString defaultPath();

    explicit AnswerHistory(const QString& path, QObject* parent = nullptr);
    ~AnswerHistory() override; // stores what is queued first

    const QString& path() const { return file; }
    // GUI thread; costs a copy into the queue.
    void record(const history::Answer& answer);
    // Waits until the writer has opened the file and every answer recorded so far has been
    // stored or refused, or `timeoutMs` has passed (-1: as long as it takes); false then.
    bool flush(int timeoutMs = -1);

    // GUI thread, through its own connection, opened on first use. Every answer recorded before
    // the call is read, unless the writer could not store them within kReadWaitMs.
    std::vector<history::Answer> read(const history::Filter& filter);
    bool clear();

    // Asks for the progress window's figures (historystats::summarize); summaryReady brings
    // them, on the GUI thread, with the number returned here.
    quint64 summarize(const history::Filter& filter, const historystats::IntonationOf& of,
                      bool intonationOnly = false);

signals:
    // Something the player should know, for the status bar: a file set aside, a full disk.
    void problem(const QString& message);
    void summaryReady(quint64 request, const historystats::Summary& summary);

private:
    struct SummaryRequest
    {
        quint64 id = 0;
        history::Filter filter;
        historystats::IntonationOf of;
        bool intonationOnly = false;
    };

    void writerLoop();
    // Opens the file on the writer's thread; reports the first failure with its reason.
    bool openWriter(const QString& connection);
    void report(const QString& message);
    bool openReader();

    QString file;
    QString readerConnection;
    bool readerOpen = false;
    quint64 lastRequest = 0;
    bool openFailed = false; // the writer's thread only: reported once, cleared by an open

    std::mutex lock; // guards everything below
    std::condition_variable wake;
    std::condition_variable stored;
    std::deque<history::Answer> queue;
    std::deque<SummaryRequest> requests;
    std::uint64_t recordedCount = 0;
    std::uint64_t handledCount = 0; // stored, or refused by the disk
    bool flushWanted = false;
    bool writerOpened = false; // the writer has tried to open (and if need be repair) the file
    bool stopping = false;
    bool writeFailed = false; // reported once; the next success clears it
    std::thread writer;
};
