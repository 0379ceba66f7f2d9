#pragma once

// Phrases as a player plays them, for the phrases benchmark: 5 to 10 notes of 120 to 900 ms
// within an instrument's range, steps and leaps up to an octave, notes struck again, legato
// changes and rests, each note rendered by one of the corpus's sources. How each note ends is
// the phrase's way of playing:
//   - cut: every note stops 15 ms before the next begins, so no two ever sound together (the
//     phrases the note tracker's rules were first measured on);
//   - ringing: each note goes on under the next, as a damper, a bow lifted, a guitar's other
//     string or a synthesizer's release leaves it: from the next onset it falls 6 to 30 dB at
//     once and then dies away over 0.1 to 0.6 s;
//   - pedal: a piano with the sustain pedal down, every note ringing on at its own decay until
//     a rest lifts the pedal.
// A rest always damps what sounds. The notes know where they are heard from: after silence,
// a legato change to another note, or the same note struck again.

#include "corpussources.h"
#include "listening/samplerate.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace phrases {

inline constexpr int kRate = kListeningSampleRate;

enum class Playing
{
    Cut,
    Ringing,
    Pedal,
};
const char* nameOf(Playing playing);

enum class Context
{
    AfterSilence,
    LegatoChange,
    StruckAgain,
};
inline constexpr int kContextCount = 3;
const char* nameOf(Context context);

struct PhraseNote
{
    int midi;
    std::size_t onset; // samples
    std::size_t end;   // the next onset, or the start of the rest after it
    Context context;
};

struct Phrase
{
    std::vector<PhraseNote> notes;
    std::vector<float> audio;
};

// A phrase within the instrument's range, played so. The same generator state gives the same
// notes whatever the playing, so the cut phrases stay those measured before.
Phrase makePhrase(const corpus::SourceInstrument& instrument, std::mt19937& random,
                  Playing playing);

// The family a source belongs to, for choosing rules on some families and measuring them on
// another: "bank" (the program's bank and Fluid R3, which shares its samples), "OPL3",
// "Salamander", "STK", "synthetic".
std::string familyOf(const std::string& sourceName);

} // namespace phrases
