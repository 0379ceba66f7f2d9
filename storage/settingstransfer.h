#pragma once

// Carrying the settings store to another computer: an INI file holding every key but those
// that describe this computer (devices, window placement, desktop integration), and a marker
// group saying which format and program version wrote it.
//
// A file to import is outside input. Before anything of the store is touched it must read as an
// export of this format, be of a plausible size, and keep every key it says it holds (so a
// truncated copy is refused). Values that are not plain text (Qt's typed "@Variant" forms) are
// left out, and an array's stored size is cut to the entries really present; what each value
// means is checked again by the store's own readers at the next start.

#include <QString>

class QSettings;

namespace settingstransfer {

// Results of check, exportTo and importFrom.
inline constexpr int kOk = 0;
inline constexpr int kUnreadable = 1;  // not a file, not INI, too large, or not whole
inline constexpr int kNotAnExport = 2; // no positive integer format number
inline constexpr int kNewerFormat = 3; // written by a newer export format
inline constexpr int kWriteFailed = 4; // the file or the store could not be written
inline constexpr int kIsTheStore = 5;  // the file is the settings store itself

inline constexpr int kFormat = 1;

// Larger than any real store (a thousand tunes make about 2 MB), small enough to read at once.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
inline constexpr int kMaxKeys = 200'000;
inline constexpr int kMaxKeyLength = 512;
inline constexpr int kMaxValueLength = 1024 * 1024;

// Keys of this computer: never exported, never imported, never removed by an import. The
// update server is one: a file from elsewhere must not choose whom the program trusts.
bool isLocal(const QString& key);
// Keys of a group or a name the program reads; an import keeps no other.
bool isKnown(const QString& key);

int exportTo(QSettings& source, const QString& path, const QString& appVersion);
// Checks a file to be imported into `store`.
int check(const QString& path, const QSettings& store);

struct ImportReport
{
    QString appVersion; // the program version that wrote the file
    int leftOut = 0;    // keys whose values were not plain text
    int unknown = 0;    // keys the program does not know
    int arraysCut = 0;  // arrays whose size claimed more entries than the file holds
};

// Replaces every key of `target` that is not local with the file's. On a result other than kOk
// (bar kWriteFailed) the target is untouched.
int importFrom(const QString& path, QSettings& target, ImportReport* report = nullptr);

} // namespace settingstransfer
