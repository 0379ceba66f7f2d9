#pragma once

// Chords of a key: the diatonic triads and seventh chords of a scale within a range of notes,
// voiced in root position or any inversion, and their names as symbols (F#m7, C/E) and Roman
// numerals (iii7). Pure functions; the voicing tables are built once.

#include "music/scale.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Which chords are asked: the chords game's option.
enum class ChordKind : int
{
    Triads = 0,
    Sevenths = 1,
    TriadsAndSevenths = 2
};

namespace music {

struct Chord
{
    std::vector<std::int64_t> notes; // as voiced, lowest first
    int degree = 0;                  // of the root, 0 = tonic
    int inversion = 0;               // 0 root position, 1 third in the bass, ...

    bool operator==(const Chord&) const = default;
};

// The same chord with its root at the bottom: an inverted chord's lower notes go up an octave.
std::vector<std::int64_t> rootPosition(const Chord& chord);

// The seven-note scale whose chords stand for `scale`: itself when it has seven notes, else
// natural minor for the minor-flavoured pentatonic and blues scales, else major.
ScaleType chordScale(ScaleType scale);

// The chords of `scale` (which must have seven notes) with their bass in low..high, of the
// given sizes (3, 4 or both, in that order), every inversion or root position only. First: the
// chords wholly inside the range; second: every chord whose bass is inside it. With
// majorDominant in natural minor, the chords on V come from harmonic minor.
struct ChordLists
{
    std::vector<Chord> inside;
    std::vector<Chord> bassInside;
};
ChordLists chordLists(ScaleType scale, int keySignature, long lowMidi, long highMidi,
                      const std::vector<int>& sizes, bool inversions, bool majorDominant);

// The sizes a kind asks for: {3}, {4} or {3, 4}.
std::vector<int> chordSizes(ChordKind kind);

// The symbol (Em, C/E, Bm7♭5) and the Roman numeral (vi, I, viiø7) of a chord.
std::string chordSymbol(const Chord& chord, int keySignature);
std::string chordNumeral(const Chord& chord);
// "Em (vi)", or "C/E (I, 1st inversion)".
std::string chordName(const Chord& chord, int keySignature);

} // namespace music
