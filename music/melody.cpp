/*
 * Names a tune's key from its tonic, spelled by its signature, and mode.
 */
#include "music/melody.h"

#include "music/note.h"

#include <fmt/format.h>

std::string tuneKeyName(const abc::Tune& tune)
{
    return fmt::format("{} {}", music::pitchClassName(tune.key.tonic, tune.key.fifths),
                       tune.key.mode);
}
