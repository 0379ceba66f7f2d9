#include "resources/resources.h"

#include <QFile>

// Outside any namespace, as the resource initialiser requires.
static void initSoundFontResource()
{
    Q_INIT_RESOURCE(soundfont);
}

namespace resources {

bool available()
{
    return QFile::exists(kMusicFont);
}

} // namespace resources

namespace resources {

void registerSoundFont()
{
    static const bool registered = (initSoundFontResource(), true);
    (void)registered;
}

} // namespace resources
