#pragma once

// Turns a MIDI file into a tune: the track and channel with the most notes (drums aside), its
// top line, its onsets and ends snapped to the grid that fits the file best (sixteenths and
// eighth-note triplets first, finer only where the file needs them), laid into bars by the
// file's time signatures and spelled in its key (estimated from the notes when the file gives
// none). Pure; any thread.

#include "tuneimport/importedtune.h"
#include "tuneimport/midifile.h"

#include <optional>
#include <string>

namespace midiimport {

// `fallbackTitle` names the tune when the file names none. Nothing, with a sentence for the
// player in `error`, when the file holds no tune that can be written down.
std::optional<tuneimport::ImportedTune>
toTune(const midifile::File& file, const std::string& fallbackTitle, std::string* error);

} // namespace midiimport
