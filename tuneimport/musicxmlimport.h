#pragma once

// Reads a MusicXML score (partwise, as notation programs write it) into a tune: the first part
// with pitched notes, the top voice of its top staff (chords as their top note, grace and cue
// notes left out), its key, meter and tempo and their changes, ties, accidentals as written,
// and repeats with first and second endings. A file is outside input: size, nesting, lengths
// and counts are bounded, and nothing it names is fetched. GUI thread or any other.

#include "tuneimport/importedtune.h"

#include <QtGlobal>

#include <optional>
#include <string>

class QIODevice;

namespace musicxml {

// Larger scores are refused: an orchestral score runs to a few megabytes.
inline constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
// No score nests elements this deep; a file that does is not one.
inline constexpr int kMaxDepth = 64;

// `fallbackTitle` names the tune when the score names none. Nothing, with a sentence for the
// player in `error`, when the score holds no tune or is damaged.
std::optional<tuneimport::ImportedTune> read(QIODevice& device, const std::string& fallbackTitle,
                                             std::string* error);

} // namespace musicxml
