/*
 * Hands answers from the GUI thread to the history database through a queue that one mutex guards.
 * record() appends and raises recordedCount; the writer thread takes the whole queue as a batch,
 * stores it with the mutex released and then raises handledCount, which flush() waits for. Reading
 * and clearing flush first and then use a second connection, opened only after the writer has
 * opened the file.
 */
#include "storage/answerhistory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <chrono>

namespace {

// The counter keeps names apart within the process: the first object gets history-reader-0 and
// then history-writer-1. It is atomic because the writer takes its name on its own thread.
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
    // The folder must exist before the writer, started next, tries to open the file in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writer = std::thread([this] { writerLoop(); });
}

AnswerHistory::~AnswerHistory()
{
    {
        // Set under the mutex so the writer cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // The writer uses the members until it ends, so it is joined before anything is torn down.
    writer.join();
    if (readerOpen)
        history::close(readerConnection);
}

// The writer is not woken here: an answer waits for the next timed pass, so that answers close
// together share one batch.
void AnswerHistory::record(const history::Answer& answer)
{
    {
        const std::lock_guard guard(lock);
        if (queue.size() >= kMaxQueued) {
            queue.pop_front(); // the disk has refused for long: the oldest go
            ++handledCount;
        }
        queue.push_back(answer);
        ++recordedCount;
    }
}

void AnswerHistory::flush()
{
    std::unique_lock guard(lock);
    const std::uint64_t target = recordedCount;
    flushWanted = true;
    wake.notify_all();
    // writerOpened matters when nothing has been recorded: the target is then 0 and the count
    // alone would let the caller through before the file is open.
    stored.wait(guard, [&] { return writerOpened && handledCount >= target; });
}

void AnswerHistory::report(const QString& message)
{
    // From the writer thread: the signal is delivered on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, message] { emit problem(message); }, Qt::QueuedConnection);
}

void AnswerHistory::writerLoop()
{
    const QString connection = uniqueConnection("writer");
    const history::OpenResult opened = history::open(connection, file);
    if (!opened.setAside.isEmpty())
        report(tr("The practice history could not be read, so a new one was started; the old "
                  "file was kept as %1.")
                   .arg(QDir::toNativeSeparators(opened.setAside)));
    if (!opened.ok)
        report(tr("The practice history cannot be kept (%1); practice goes on without it.")
                   .arg(opened.error));

    std::unique_lock guard(lock);
    writerOpened = true;
    stored.notify_all();
    while (true) {
        wake.wait_for(guard, std::chrono::milliseconds(kFlushEveryMs),
                      [&] { return stopping || flushWanted; });
        // Noted before the queue is taken, so the pass that ends the loop still tries to store
        // what was waiting.
        const bool last = stopping;
        flushWanted = false;
        std::vector<history::Answer> batch(queue.begin(), queue.end());
        queue.clear();
        // Released while the disk works, so record() can go on queueing.
        guard.unlock();
        // Without an open file a batch is dropped and counted as handled, which lets flush()
        // return.
        bool ok = !opened.ok || batch.empty();
        QString error;
        if (opened.ok && !batch.empty())
            ok = history::append(connection, batch, &error);
        guard.lock();
        if (ok) {
            writeFailed = false;
            handledCount += batch.size();
        } else {
            if (!writeFailed)
                report(tr("The practice history could not be saved (%1); practice goes on, and "
                          "saving is tried again.")
                           .arg(error));
            writeFailed = true;
            // Walking backwards with push_front keeps the order: batch 1, 2, 3 and a queue holding
            // 4 become 1, 2, 3, 4. If room runs out, the oldest of the batch are left out.
            for (auto it = batch.rbegin(); it != batch.rend() && queue.size() < kMaxQueued; ++it)
                queue.push_front(*it);
            // A flush must not wait on a disk that refuses: what is queued is tried again later.
            handledCount = recordedCount;
        }
        stored.notify_all();
        if (last)
            break;
    }
    guard.unlock();
    history::close(connection);
}

bool AnswerHistory::openReader()
{
    if (!readerOpen) {
        flush(); // the writer opens (and, if need be, sets aside and starts) the file first
        // A failed open leaves readerOpen false, so the next read or clear tries again.
        readerOpen = history::open(readerConnection, file).ok;
    }
    return readerOpen;
}

std::vector<history::Answer> AnswerHistory::read(const history::Filter& filter)
{
    flush(); // what was recorded is read back
    if (!openReader())
        return {};
    return history::read(readerConnection, filter);
}

bool AnswerHistory::clear()
{
    // Answers still queued would otherwise reach the file after the clear and survive it.
    flush();
    return openReader() && history::clear(readerConnection);
}
