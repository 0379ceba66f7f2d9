#pragma once

// Whether two paths name one file however they are written: through symbolic links, "..", or
// as two hard links to the same data. A path that does not exist yet is taken as its folder's
// real path and its name, so a file about to be written is compared too.

#include <QString>
#include <QStringList>

bool isSameFile(const QString& a, const QString& b);

// Whether `path` is one of `files`, or one of the journals and locks SQLite and Qt keep beside
// them: a save dialog never writes onto a file the program has open (a rename over the live
// history made the next start set it aside as damaged).
bool isOneOf(const QString& path, const QStringList& files);
