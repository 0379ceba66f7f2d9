#pragma once

// A tune read from another format, as measures of notes and rests with exact lengths: what the
// MIDI and MusicXML readers produce and the ABC writer turns into text.

#include "music/abc.h"
#include "music/fraction.h"
#include "music/note.h"

#include <optional>
#include <string>
#include <vector>

namespace tuneimport {

struct Meter
{
    int beats = 4;     // may be a sum, 2+3+2 written as 7
    int beatType = 4;  // a power of two
    bool free = false; // no meter at all

    bool operator==(const Meter&) const = default;
};

struct Sound
{
    std::optional<int> midi;                 // nothing for a rest
    std::optional<music::Spelling> spelling; // as written; nothing to spell it in the key
    bool showAccidental = false;             // the score prints one even where the key gives it
    music::Fraction length;                  // whole notes, positive
    bool tiedToNext = false;
};

struct Measure
{
    std::vector<Sound> sounds;
    std::optional<abc::Key> key; // a change of key at its start
    std::optional<Meter> meter;  // a change of meter at its start
    bool repeatStart = false;    // |: before it
    bool repeatEnd = false;      // :| after it
    int ending = 0;              // 1 or 2 when it opens a first or second ending
};

struct ImportedTune
{
    std::string title;
    abc::Key key;
    Meter meter;
    std::optional<int> tempo; // quarter notes a minute
    std::vector<Measure> measures;
};

// The limits an imported tune must keep, shared by the readers.
inline constexpr int kMinTempo = 10;
inline constexpr int kMaxTempo = 1000;
inline constexpr int kMaxMeasures = 5000;

} // namespace tuneimport
