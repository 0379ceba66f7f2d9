#pragma once

// Paths of the data compiled into the program.

#include <QString>

namespace resources {

inline const QString kMusicFont = QStringLiteral(":/fonts/Bravura.otf");
inline const QString kMusicFontLicence = QStringLiteral(":/fonts/Bravura-LICENSE.txt");

// True when the compiled-in data is reachable, a check for start-up and tests.
bool available();

} // namespace resources
