#pragma once

// Paths of the data compiled into the program.

#include <QString>

namespace resources {

inline const QString kMusicFont = QStringLiteral(":/fonts/Bravura.otf");
inline const QString kMusicFontLicence = QStringLiteral(":/fonts/Bravura-LICENSE.txt");
inline const QString kLogo = QStringLiteral(":/images/logo.png");
inline const QString kSoundFont = QStringLiteral(":/soundfonts/pelicorda.sf3");
inline const QString kSoundFontLicence = QStringLiteral(":/licenses/MuseScore_General.txt");

// Makes the SoundFont reachable. Only programs that play sound link it in, so it is
// registered on demand rather than with every binary.
void registerSoundFont();

} // namespace resources
