/*
 * Writes, checks and removes a desktop entry and its icon for an AppImage. The contents function
 * both produces the entry and serves as the reference that state compares against, so a moved
 * AppImage or a changed template shows up as outdated. Install and remove first read any file at
 * the entry's path and back off unless it carries the marker line. Their failures are logged and
 * reported as false.
 */
#include "platform/desktopentry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace desktopentry {

namespace {

constexpr auto kName = kAppImageEntryName;

// The whole file as text; empty when it cannot be read.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << "Couldn't write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool removeIfPresent(const QString& path)
{
    // exists follows links and is false for a dangling one, so the link itself is tested too. A
    // file already gone counts as success.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    qWarning().noquote() << "Couldn't remove" << path;
    return false;
}

} // namespace

QString appImagePath()
{
    return qEnvironmentVariable("APPIMAGE");
}

QString runningEntryName()
{
    return QLatin1String(appImagePath().isEmpty() ? kPackageEntryName : kAppImageEntryName);
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString escapeValue(const QString& s)
{
    QString escaped = s;
    // Backslashes are doubled first; done later, this would also double the one in the \s added
    // for a leading space.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QLatin1String("\\s"));
    return escaped;
}

// Works in two layers: quoting for the Exec command line, then escapeValue for the file format. A
// $ becomes \$ and then \\$, a backslash ends up as four, and % is doubled because a single one
// starts a field code.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('\\') ||
            c == QLatin1Char('`'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return escapeValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

bool isUsablePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A control character such as a newline would end the Exec line early, and the rest of the
    // path would be read as another line of the entry.
    return std::none_of(path.begin(), path.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isOurs(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The marker must be a whole line, matched exactly; finding it inside a longer line doesn't
    // count.
    return lines.contains(QLatin1String(kMarker));
}

QString desktopFilePath(const QString& dataHome)
{
    return QStringLiteral("%1/applications/%2.desktop").arg(dataHome, QLatin1String(kName));
}

QString iconFilePath(const QString& dataHome)
{
    return QStringLiteral("%1/icons/hicolor/256x256/apps/%2.png")
        .arg(dataHome, QLatin1String(kName));
}

QString contents(const QString& appImagePath, const QString& iconPath)
{
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=%1").arg(QStringLiteral("Pelicorda")),
        QStringLiteral("Comment=Learn to read music"),
        QStringLiteral("Exec=") + execArgument(appImagePath),
        QStringLiteral("TryExec=") + escapeValue(appImagePath),
        QStringLiteral("Icon=") + escapeValue(iconPath),
        QStringLiteral("Categories=AudioVideo;Audio;Music;"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("StartupWMClass=%1").arg(QLatin1String(kName)),
        QLatin1String(kMarker),
    };
    // Any change to these lines, even to their order, makes entries already written count as
    // outdated.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

State state(const QString& dataHome, const QString& appImagePath)
{
    const QString entry = desktopFilePath(dataHome);
    if (QFileInfo::exists(entry)) {
        const QString text = readText(entry);
        if (!isOurs(text))
            return kNotOurs;
        const QString icon = iconFilePath(dataHome);
        return text == contents(appImagePath, icon) && QFileInfo::exists(icon) ? kCurrent
                                                                               : kOutdated;
    }
    const QDir applications(dataHome + QStringLiteral("/applications"));
    for (const QString& name : applications.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        // Every string contains the empty one, so without the first test any desktop file here
        // would match when no AppImage is running.
        if (!appImagePath.isEmpty() && readText(applications.filePath(name)).contains(appImagePath))
            return kElsewhere;
    }
    return kNone;
}

bool install(const QString& dataHome, const QString& appImagePath, const QString& iconSource)
{
    if (!isUsablePath(appImagePath)) {
        qWarning().noquote() << "Can't add an applications menu entry for" << appImagePath;
        return false;
    }
    const QString entry = desktopFilePath(dataHome);
    if (QFileInfo::exists(entry) && !isOurs(readText(entry))) {
        qWarning().noquote() << "Not replacing"
                             << entry + QStringLiteral(", which Pelicorda didn't write");
        return false;
    }
    QFile source(iconSource);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Couldn't read the icon" << iconSource << ":"
                             << source.errorString();
        return false;
    }
    const QByteArray icon = source.readAll();
    const QString iconPath = iconFilePath(dataHome);
    if (!QDir().mkpath(QFileInfo(iconPath).path()) || !QDir().mkpath(QFileInfo(entry).path())) {
        qWarning().noquote() << "Couldn't create the folders for" << iconPath << "and" << entry;
        return false;
    }
    // The icon goes first: if it can't be written, the entry isn't touched and no new entry points
    // at a missing icon.
    if (!writeAtomically(iconPath, icon) ||
        !writeAtomically(entry, contents(appImagePath, iconPath).toUtf8()))
        return false;
    qInfo().noquote() << "Added an applications menu entry for" << appImagePath << "in" << entry;
    return true;
}

bool remove(const QString& dataHome)
{
    const QString entry = desktopFilePath(dataHome);
    if (QFileInfo::exists(entry) && !isOurs(readText(entry))) {
        qWarning().noquote() << "Not removing"
                             << entry + QStringLiteral(", which Pelicorda didn't write");
        return false;
    }
    // The entry goes first; if it can't be removed, the icon stays, so the remaining entry still
    // has it.
    if (!removeIfPresent(entry) || !removeIfPresent(iconFilePath(dataHome)))
        return false;
    qInfo().noquote() << "Removed the applications menu entry" << entry;
    return true;
}

} // namespace desktopentry
