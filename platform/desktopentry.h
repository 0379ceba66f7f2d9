#pragma once

// The applications-menu entry of a running AppImage on Linux: a freedesktop.org desktop entry
// and an icon in the user's data folder (usually ~/.local/share), written and removed on
// request, and kept up to date when the AppImage moves. Nothing lives in memory: every
// decision reads the files again. An entry is ours only when it carries our marker line; any
// other file at our path is never replaced or removed.

#include <QString>

namespace desktopentry {

enum State : int
{
    kNone = 0,      // no entry of ours, and no other entry names this AppImage
    kCurrent = 1,   // ours, as we would write it now, with its icon
    kOutdated = 2,  // ours, but different from what we would write now, or its icon is missing
    kNotOurs = 3,   // some other file sits at our path
    kElsewhere = 4, // another integration tool made an entry for this AppImage
};

inline constexpr auto kMarker = "X-Pelicorda-AppImage=true";

// The entry this AppImage writes for itself, and the one the Debian package installs. The
// window names the one it runs under, so that Wayland finds its icon.
inline constexpr auto kAppImageEntryName = "pelicorda";
inline constexpr auto kPackageEntryName = PELICORDA_APP_ID;
// The name of the entry the running program was started from, without ".desktop".
QString runningEntryName();

// The APPIMAGE environment variable: the AppImage's path, set by its runtime; empty otherwise.
QString appImagePath();
// The user's data folder, where desktop environments look for entries and icons.
QString dataHome();

QString escapeValue(const QString& s);
QString execArgument(const QString& path);
bool isUsablePath(const QString& path);
bool isOurs(const QString& text);
QString desktopFilePath(const QString& dataHome);
QString iconFilePath(const QString& dataHome);
QString contents(const QString& appImagePath, const QString& iconPath);

State state(const QString& dataHome, const QString& appImagePath);
// `iconSource` is a file or resource path of a PNG. False, with the reason in the log, on failure.
bool install(const QString& dataHome, const QString& appImagePath, const QString& iconSource);
bool remove(const QString& dataHome);

} // namespace desktopentry
