#include "resources/resources.h"

#include <QFile>

namespace resources {

bool available()
{
    return QFile::exists(kMusicFont);
}

} // namespace resources
