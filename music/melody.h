#pragma once

// A tune of the melody library with its lasting id: "builtin:<X number>" for the program's own
// tunes, "user:<number>" for the player's.

#include "music/abc.h"

#include <string>

struct Melody
{
    std::string id;
    abc::Tune tune;
};

// The tonic and mode of a tune's key: "G major", "A minor", "D Dorian".
std::string tuneKeyName(const abc::Tune& tune);
