#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace settingsstore {

namespace {

std::function<void(SaveFailure)> g_handler;
bool g_failed = false;
SaveFailure g_lastFailure = SaveFailure::Other;

// Below this much free space a failed write is put down to a full disk.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

// Qt's lock file names its owner in the write that follows its creation; one still empty this
// long after it was made lost its owner in between.
constexpr qint64 kAbandonedLockMs = 300;

// How many keys the file should hold: what it held with every change not yet written. Asked of
// the caller's own handle: a new handle would write those changes, unchecked, as it opened.
qsizetype keysWanted(QSettings& store)
{
    const bool fallbacks = store.fallbacksEnabled();
    store.setFallbacksEnabled(false); // keys of the system-wide files are not written here
    const qsizetype count = store.allKeys().size();
    store.setFallbacksEnabled(fallbacks);
    return count;
}

bool holdsKeys(const QString& path, qsizetype expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return expected == 0 && !file.exists();
    return keyLinesIn(file.readAll()) == expected;
}

// The file as it was, kept under another name at no cost in space (a second name for the same
// data); a copy where the file system has no hard links.
bool keepPrevious(const QString& path, const QString& previous)
{
    QFile::remove(previous);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(previous).constData()) == 0)
        return true;
    return QFile::copy(path, previous);
}

SaveFailure classify(const QString& path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    const QStorageInfo volume(folder.absoluteFilePath());
    if (volume.isReadOnly() || !folder.isWritable() ||
        (QFileInfo::exists(path) && !QFileInfo(path).isWritable()))
        return SaveFailure::ReadOnly;
    if (volume.isValid() && volume.bytesAvailable() < kNearlyFullBytes)
        return SaveFailure::DiskFull;
    return SaveFailure::Other;
}

void fail(const QString& path)
{
    g_lastFailure = classify(path);
    qWarning().noquote() << "Couldn't save the settings to" << path << "-"
                         << failureText(g_lastFailure) << "- the file is kept as it was";
    if (!g_failed && g_handler) {
        g_failed = true;
        g_handler(g_lastFailure);
    }
    g_failed = true;
}

// The shared handle's automatic write, posted when a value changes, is checked like any other.
class StoreHandle : public QSettings
{
protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        if (group().isEmpty())
            commit(*this);
        return true;
    }
};

void clearAbandonedLock(const QString& path)
{
    const QFileInfo lock(path + QStringLiteral(".lock"));
    if (!lock.exists() || lock.size() > 0)
        return;
    const qint64 age = lock.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age < kAbandonedLockMs)
        QThread::msleep(static_cast<unsigned long>(kAbandonedLockMs - std::max<qint64>(age, 0)));
    // Qt would wait half a minute before taking a lock it cannot read.
    if (QFileInfo(lock.filePath()).size() == 0 && QFile::remove(lock.filePath()))
        qWarning().noquote() << "The settings file" << path
                             << "had a lock left by a save that did not end: it is taken";
}

} // namespace

QSettings& handle()
{
    // Never destroyed: a QSettings writes what it holds when destroyed, unchecked; every change
    // has been committed by then.
    static StoreHandle* store = new StoreHandle;
    return *store;
}

qsizetype keyLinesIn(const QByteArray& text)
{
    if (!text.isEmpty() && !text.endsWith('\n'))
        return -1;
    qsizetype keys = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        const QByteArrayView line(text.constData() + start, end - start);
        if (!line.trimmed().isEmpty() && !line.startsWith('['))
            ++keys;
        start = end + 1;
    }
    return keys;
}

void recoverInterruptedSave(const QString& path)
{
    clearAbandonedLock(path);
    const QString previous = path + QStringLiteral(".before-save");
    if (!QFileInfo::exists(previous))
        return;
    QFile file(path);
    const bool torn = !file.open(QIODevice::ReadOnly) || keyLinesIn(file.readAll()) < 0;
    file.close();
    if (torn) {
        qWarning().noquote()
            << "The settings file" << path
            << "was cut short by a save that did not end: the file before it is put back";
        ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(path).constData());
    }
    QFile::remove(previous);
}

bool commit(QSettings& store)
{
    const QString path = store.fileName();
    const QString previous = path + QStringLiteral(".before-save");
    recoverInterruptedSave(path);
    Q_ASSERT(store.group().isEmpty()); // keys are counted from the top
    const qsizetype wanted = keysWanted(store);
    const bool existed = QFileInfo::exists(path);
    // A second name costs no space, so it can almost always be made; where it cannot, the write
    // still goes ahead (this handle would write when destroyed anyway) and is checked.
    const bool kept = existed && keepPrevious(path, previous);
    store.sync();
    // A format error is the reading's: the write that follows it is judged by the file.
    const bool whole = store.status() != QSettings::AccessError && holdsKeys(path, wanted);
    if (whole) {
        QFile::remove(previous);
        return true;
    }
    const bool written = store.status() != QSettings::AccessError;
    if (kept) {
        ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(path).constData());
        QFile::remove(previous); // still there when nothing was written: both names were one file
    } else if (!existed) {
        QFile::remove(path); // there was nothing to lose, and a torn file reads wrongly
    } else if (written) {
        qWarning().noquote() << "The settings file" << path
                             << "was written short and could not be put back";
    }
    fail(path);
    return false;
}

void setFailureHandler(std::function<void(SaveFailure)> handler)
{
    g_handler = std::move(handler);
    g_failed = false;
}

bool hasFailed()
{
    return g_failed;
}

SaveFailure lastFailure()
{
    return g_lastFailure;
}

QString failureText(SaveFailure failure)
{
    switch (failure) {
    case SaveFailure::DiskFull:
        return QCoreApplication::translate("settingsstore",
                                           "Your settings could not be saved: the disk is full");
    case SaveFailure::ReadOnly:
        return QCoreApplication::translate(
            "settingsstore", "Your settings could not be saved: the folder is read-only");
    case SaveFailure::Other:
        break;
    }
    return QCoreApplication::translate("settingsstore", "Your settings could not be saved");
}

} // namespace settingsstore
