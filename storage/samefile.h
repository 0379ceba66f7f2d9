#pragma once

// Whether two paths name one file however they are written: through symbolic links, "..", or
// as two hard links to the same data. A path that does not exist yet is taken as its folder's
// real path and its name, so a file about to be written is compared too.

#include <QString>

bool isSameFile(const QString& a, const QString& b);
