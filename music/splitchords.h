#pragma once

// Chords for the keys below a keyboard's split point: each key of the scale sounds its diatonic
// chord in the octave just under the split, and held chords are tracked so a note two chords
// share sounds until both are let go.

#include "music/chord.h"

#include <map>
#include <optional>
#include <vector>

namespace splitchords {

struct Key
{
    int keySignature = 0;
    bool minor = false;         // natural minor rather than major
    bool majorDominant = false; // in minor, V comes from harmonic minor
};

// The chord of the scale degree `midi` plays, in splitNote - 12 .. splitNote - 1; empty for a
// key outside the scale.
std::optional<music::Chord> chordFor(int midi, Key key, bool sevenths, int splitNote);

// The chord's name without slash or inversion: "Em (iii)".
std::string chordName(const music::Chord& chord, Key key);

} // namespace splitchords

// Which notes each pressed key sounds.
class HeldChords
{
public:
    // Stores (or replaces) the notes a key sounds.
    void press(int key, const std::vector<long>& notes);
    // The key's notes that no other held key still sounds, in order; empty when it was not held.
    std::vector<long> release(int key);
    bool holds(int key) const { return held.count(key) > 0; }
    // Every held note, ascending and once each; nothing is held afterwards.
    std::vector<long> releaseAll();

private:
    std::map<int, std::vector<long>> held;
};
