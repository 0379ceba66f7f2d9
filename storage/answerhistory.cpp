/*
 * Hands answers and summary requests from the GUI thread to one writer thread through two queues,
 * and brings figures and problems back as queued calls. The writer empties both queues under the
 * mutex, releases it while it works on the disk, and takes it again to count the answers or put
 * them back. flush() joins the two sides by waiting for the writer's counter, and read() and
 * clear() call it before using a connection of their own.
 */
#include "storage/answerhistory.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <utility>

namespace {

// One counter for the whole process gives each connection its own name, such as history-reader-0
// and then history-writer-1. It is atomic because the writer names its connection on its own
// thread.
QString uniqueConnection(const char* role)
{
    static std::atomic<int> next{0};
    return QStringLiteral("history-%1-%2").arg(QLatin1String(role)).arg(next++);
}

} // namespace

QString AnswerHistory::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("history.sqlite"));
}

AnswerHistory::AnswerHistory(const QString& path, QObject* parent)
    : QObject(parent), file(path), readerConnection(uniqueConnection("reader"))
{
    // The folder must exist before the thread starts, since the writer opens the file at once.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writer = std::thread([this] { writerLoop(); });
}

AnswerHistory::~AnswerHistory()
{
    {
        // Set under the lock, so the writer cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // The writer makes one last pass over the queue before it ends; the members it uses must live
    // until then.
    writer.join();
    if (readerOpen)
        history::close(readerConnection);
}

void AnswerHistory::record(const history::Answer& answer)
{
    {
        const std::lock_guard guard(lock);
        // Does not wake the writer, so answers gather until its next timed pass. At 10000 queued,
        // the next answer pushes out the oldest, which counts as handled so that no flush waits
        // for it.
        if (queue.size() >= kMaxQueued) {
            queue.pop_front(); // the disk has refused for long: the oldest go
            ++handledCount;
        }
        queue.push_back(answer);
        ++recordedCount;
    }
}

bool AnswerHistory::flush(int timeoutMs)
{
    std::unique_lock guard(lock);
    // Fixed on entry: answers recorded during the wait do not lengthen it.
    const std::uint64_t target = recordedCount;
    flushWanted = true;
    wake.notify_all();
    // With nothing recorded the counts already agree, so writerOpened is what makes the caller
    // wait for the first attempt to open the file.
    const auto done = [&] { return writerOpened && handledCount >= target; };
    if (timeoutMs < 0) {
        stored.wait(guard, done);
        return true;
    }
    return stored.wait_for(guard, std::chrono::milliseconds(timeoutMs), done);
}

quint64 AnswerHistory::summarize(const history::Filter& filter,
                                 const historystats::IntonationOf& of, bool intonationOnly)
{
    {
        const std::lock_guard guard(lock);
        requests.push_back({++lastRequest, filter, of, intonationOnly});
    }
    wake.notify_all();
    return lastRequest;
}

void AnswerHistory::report(const QString& message)
{
    qWarning().noquote() << "Practice history:" << message;
    // From the writer thread: the signal is delivered on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, message] { emit problem(message); }, Qt::QueuedConnection);
}

bool AnswerHistory::openWriter(const QString& connection)
{
    const history::OpenResult opened = history::open(connection, file, kWriteWaitMs);
    // Told apart from success or failure: a file may have been set aside whether or not the new
    // one opened.
    if (!opened.setAside.isEmpty())
        report(tr("The practice history could not be read, so a new one was started; the old "
                  "file was kept as %1.")
                   .arg(QDir::toNativeSeparators(opened.setAside)));
    if (opened.ok) {
        if (std::exchange(openFailed, false))
            qInfo().noquote() << "Practice history: opened" << file << "at last";
        return true;
    }
    if (!openFailed)
        report(tr("The practice history cannot be opened (%1); practice goes on, and it is tried "
                  "again.")
                   .arg(opened.error.isEmpty() ? tr("the system gave no reason") : opened.error));
    openFailed = true;
    return false;
}

void AnswerHistory::writerLoop()
{
    const QString connection = uniqueConnection("writer");
    bool open = openWriter(connection);

    std::unique_lock guard(lock);
    writerOpened = true;
    stored.notify_all();
    while (true) {
        // Wakes after kFlushEveryMs even when nobody asks, which is how recorded answers get
        // stored without a notification.
        wake.wait_for(guard, std::chrono::milliseconds(kFlushEveryMs),
                      [&] { return stopping || flushWanted || !requests.empty(); });
        // Read under the same lock that empties the queues. A stop that arrives during the disk
        // work is seen on the next round, which still takes what was queued meanwhile.
        const bool last = stopping;
        flushWanted = false;
        std::vector<history::Answer> batch(queue.begin(), queue.end());
        queue.clear();
        std::vector<SummaryRequest> asked(requests.begin(), requests.end());
        requests.clear();
        guard.unlock();
        // A file that could not be opened (a full disk, a lock) is tried again as writes are.
        if (!open && (!batch.empty() || !asked.empty()))
            open = openWriter(connection);
        // An empty batch counts as success, but leaves writeFailed as it was, since nothing was
        // tried.
        bool ok = batch.empty();
        QString error;
        if (open && !batch.empty())
            ok = history::append(connection, batch, &error);
        guard.lock();
        if (ok) {
            if (!batch.empty())
                writeFailed = false;
            handledCount += batch.size();
        } else {
            if (open && !writeFailed)
                report(tr("The practice history could not be saved (%1); practice goes on, and "
                          "saving is tried again.")
                           .arg(error));
            writeFailed = writeFailed || open;
            // Walking backwards keeps the order: a, b, c go back in front of a newer d as a, b, c,
            // d. If room runs out, the oldest of the batch are the ones left out.
            for (auto it = batch.rbegin(); it != batch.rend() && queue.size() < kMaxQueued; ++it)
                queue.push_front(*it);
            // A flush must not wait on a disk that refuses: what is queued is tried again later.
            handledCount = recordedCount;
        }
        // Counted after the batch was put back, so it takes in both refused answers and those
        // recorded during the write.
        const std::size_t unstored = queue.size();
        stored.notify_all();
        guard.unlock();
        // Summaries run without the lock, so a slow query does not hold up record().
        for (const SummaryRequest& request : asked) {
            historystats::Summary summary;
            if (open)
                summary = historystats::summarize(connection, request.filter, request.of,
                                                  request.intonationOnly);
            else
                summary.available = false;
            summary.unstored = unstored;
            QMetaObject::invokeMethod(
                this,
                [this, id = request.id, summary = std::move(summary)] {
                    emit summaryReady(id, summary);
                },
                Qt::QueuedConnection);
        }
        guard.lock();
        if (last)
            break;
    }
    guard.unlock();
    history::close(connection);
}

bool AnswerHistory::openReader()
{
    // A failed open leaves readerOpen false, so the next read or clear tries again.
    if (!readerOpen) {
        // The writer opens (and, if need be, sets aside and starts) the file first.
        flush(kReadWaitMs);
        readerOpen = history::open(readerConnection, file, kReadWaitMs).ok;
    }
    return readerOpen;
}

std::vector<history::Answer> AnswerHistory::read(const history::Filter& filter)
{
    flush(kReadWaitMs); // what was recorded is read back, unless the disk holds it up
    if (!openReader())
        return {};
    return history::read(readerConnection, filter);
}

bool AnswerHistory::clear()
{
    // Stores queued answers first, so they are deleted with the rest instead of being written
    // afterwards.
    flush(kReadWaitMs);
    return openReader() && history::clear(readerConnection);
}
