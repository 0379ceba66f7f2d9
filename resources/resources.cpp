#include "resources/resources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires.
static void initSoundFontResource()
{
    Q_INIT_RESOURCE(soundfont);
}

namespace resources {

void registerSoundFont()
{
    static const bool registered = (initSoundFontResource(), true);
    (void)registered;
}

} // namespace resources
