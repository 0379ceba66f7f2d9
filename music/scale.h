#pragma once

// Scales and keys: the fifteen scale types, the tonic of a key and scale, names of keys and
// degrees, and the notes of a scale within a MIDI range. Pure functions, callable from any
// thread; randomNoteInScale keeps one generator per calling thread.

#include "music/note.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace music {

enum class ScaleType : int
{
    Chromatic = 0,
    MinorPentatonic = 1,
    MajorPentatonic = 2,
    MinorBlues = 3,
    MajorBlues = 4,
    Major = 5,
    NaturalMinor = 6,
    HarmonicMinor = 7,
    MelodicMinor = 8,
    Dorian = 9,
    Phrygian = 10,
    Lydian = 11,
    Mixolydian = 12,
    Locrian = 13,
    JazzMinor = 14,
};

inline constexpr int kScaleTypeCount = 15;

// "Chromatic (any note)" for any value outside 1..14.
std::string scaleTypeToString(ScaleType scale);
std::string scaleShortName(ScaleType scale);

// Exact, case-sensitive match of a display name; anything else is Chromatic.
ScaleType stringToScaleType(std::string_view text);

// Ascending semitone offsets from the tonic; a shared table, the same for melodic and jazz
// minor. These three throw std::invalid_argument("Unhandled ScaleType") outside 0..14.
const std::vector<int>& scaleIntervals(ScaleType scale);
int tonicOffsetFromParentMajor(ScaleType scale);
int keySignatureToRootPitchClass(int keySignature, ScaleType scale);

// The signature (-7..+7) with the fewest accidentals whose scale has this tonic; +6 and -6
// tie, and then a negative preferredSign picks the flats.
int keySignatureForTonic(int tonicPitchClass, ScaleType scale, int preferredSign);

// "no sharps or flats", "1 flat", "3 sharps".
std::string keySignatureName(int keySignature);

// The tonic's letter and ASCII accidental, spelled in the key: F#.
std::string keyFromScale(ScaleType scale, int keySignature);

// Melodic minor descends as natural minor; every other scale descends as it rises.
ScaleType descendingForm(ScaleType scale);

// Degree names against the major scale (♭3, ♯4, 7) for seven-note scales, else the
// chromatic names.
std::string degreeName(ScaleType scale, int semitonesAboveTonic);

// Every MIDI number from low to high inclusive that belongs to the scale, ascending.
std::vector<std::int64_t> scaleNotesInRange(ScaleType scale, int keySignature, long lowMidi,
                                            long highMidi);

// A uniformly random scale note in the range that is not in `avoid`. When `avoid` rules out
// every candidate, it is ignored for that call. Throws std::runtime_error("No notes in range
// for this scale/key") when the range holds no note of the scale.
Note randomNoteInScale(ScaleType scale, int keySignature, long lowMidi, long highMidi,
                       const std::vector<std::int64_t>& avoid);

// Reseeds the calling thread's generator, so a run can be repeated.
void seedRandom(std::uint32_t seed);

// The calling thread's generator, seeded from the platform's random device on first use.
std::uint32_t randomIndex(std::uint32_t count);

} // namespace music
