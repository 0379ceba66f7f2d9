#pragma once

// Writes an imported tune as the ABC text of one tune, which abc::parse reads back to the same
// pitches and lengths: accidentals are written wherever the reader would otherwise assume
// another one (key signature, or one earlier in the bar), tuplets as (p:q:r, lengths that fit
// no tuplet as exact fractions, leading rests left out as the reader ignores them. Pure.

#include "tuneimport/importedtune.h"

#include <string>

namespace tuneimport {

std::string writeAbc(const ImportedTune& tune);

// The K: text of a key: "G", "Em", "D Dorian".
std::string keyText(const abc::Key& key);

} // namespace tuneimport
