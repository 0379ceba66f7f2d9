/*
 * Opens the default settings store and, when Qt reports a format error, copies its file under a
 * time-stamped name and returns both paths.
 */
#include "storage/settingsfile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSettings>

std::optional<UnreadableSettings> keepCopyOfUnreadableSettings()
{
    const QSettings store;
    if (store.status() != QSettings::FormatError)
        return std::nullopt;
    UnreadableSettings found{store.fileName(), {}};
    const QString copy = found.file + QDateTime::currentDateTime().toString(
                                          QStringLiteral("'.unreadable-'yyyyMMdd-HHmmss"));
    // QFile::copy() does not overwrite, so a copy already made in the same second makes this fail
    // and leaves the second path empty.
    if (QFile::copy(found.file, copy))
        found.keptCopy = copy;
    qWarning().noquote() << "The settings file" << found.file
                         << "could not be read in full; kept as"
                         << (found.keptCopy.isEmpty() ? QStringLiteral("(copy failed)")
                                                      : found.keptCopy);
    return found;
}
