#pragma once

// Writing the settings store without ever making it worse. Qt rewrites an INI file through a
// temporary file and a rename, but a write cut short by a full disk is still renamed over the
// store and reported as a success. commit() keeps the file as it was (a hard link taken before
// the write, put back after a bad one) unless the new file holds every key. What could not be
// written is then not on disk; the program's own records keep it, and their next save writes it.
//
// Every write of the program goes through commit(), called on the handle that made the changes,
// at the top level (no group open), before any other handle is opened: Qt writes a file's
// pending changes whenever any handle on it opens or is destroyed, and such a write is not
// checked. GUI thread only.

#include <QString>

#include <functional>

class QSettings;

namespace settingsstore {

enum class SaveFailure
{
    DiskFull,
    ReadOnly,
    Other
};

// The program's one handle on the settings store, made once for the process: main hands it to
// the window, which hands it to every part that keeps a record there (no part looks it up).
// Every read and write goes through it, so no other handle opens while changes are pending
// (opening one writes them, unchecked); its own timed write is a commit. Open and close groups
// and arrays within one function.
QSettings& handle();

// Writes what `store` changed. False when the file on disk could not be brought up to date; it is
// then the file as it was before.
bool commit(QSettings& store);

// Called after the first failed commit from now on, and not again: the player is told once.
void setFailureHandler(std::function<void(SaveFailure)> handler);

// Whether any commit of this run failed, and how the last one did.
bool hasFailed();
SaveFailure lastFailure();

// A save ended between the new file's rename and its check (the program was killed) leaves the
// file as it was beside it: a store found cut short is put back from it. One killed as it took
// Qt's lock on the file leaves that lock empty, and Qt would wait half a minute for it: it is
// taken away. Call before the store is first read; commit() calls it too.
void recoverInterruptedSave(const QString& path);

// "Your settings could not be saved: the disk is full" and its siblings.
QString failureText(SaveFailure failure);

// How many lines of an INI file written by Qt hold a key: one "key=value" line each, under
// "[section]" lines. -1 when the text does not end with a line feed (it was cut short).
qsizetype keyLinesIn(const QByteArray& text);

} // namespace settingsstore
