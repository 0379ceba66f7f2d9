/*
 * Compares two files by device and inode when both can be looked up, and by resolved path
 * otherwise. isOneOf applies the same test to each listed file and its companions.
 */
#include "storage/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString realPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // Only the folder can be resolved for a file not yet there. If the folder is missing too, the
    // result is empty and the absolute path is merely tidied, with links left unresolved.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

} // namespace

bool isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first = {}, second = {};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return realPath(a) == realPath(b);
}

bool isOneOf(const QString& path, const QStringList& files)
{
    for (const QString& file : files) {
        for (const char* companion : {"", "-wal", "-shm", "-journal", ".lock"}) {
            if (isSameFile(path, file + QLatin1String(companion)))
                return true;
        }
    }
    return false;
}
