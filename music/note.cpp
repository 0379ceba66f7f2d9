/*
 * Names pitches and places them on a staff, starting from MIDI numbers or measured frequencies.
 * Names and staff places go through spellPitchClass, which picks a letter and an accidental for
 * the key. Octave and staff position are then counted from that letter rather than from the
 * sounding pitch, so they need the alteration of the same spelling. A frequency is first rounded
 * to its nearest MIDI number, except in heardAs, where the caller has already fixed the note.
 */
#include "music/note.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

namespace music {
namespace {

constexpr std::array<int, 7> kNaturalPitchClass = {0, 2, 4, 5, 7, 9, 11};
constexpr std::string_view kLetters = "CDEFGAB";

// Both tables are indexed by pitch class and hold a letter index with its alteration: entry 6 is
// F# here and Gb in the flat table.
constexpr std::array<Spelling, 12> kSharpTable = {{
    {0, 0},
    {0, 1},
    {1, 0},
    {1, 1},
    {2, 0},
    {3, 0},
    {3, 1},
    {4, 0},
    {4, 1},
    {5, 0},
    {5, 1},
    {6, 0},
}};
constexpr std::array<Spelling, 12> kFlatTable = {{
    {0, 0},
    {1, -1},
    {1, 0},
    {2, -1},
    {2, 0},
    {3, 0},
    {4, -1},
    {4, 0},
    {5, -1},
    {5, 0},
    {6, -1},
    {6, 0},
}};

// Division that rounds towards minus infinity, so octaves below MIDI 0 stay right.
long floorDiv(long a, long b)
{
    // Built-in division truncates towards zero: -1 / 12 gives 0 with a remainder, so the quotient
    // drops to -1, while an exact -12 / 12 stays -1.
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::string nameWith(Spelling s, std::string_view sharp, std::string_view flat)
{
    std::string name(1, letterIndexToChar(s.letterIndex));
    if (s.alteration > 0)
        name += sharp;
    else if (s.alteration < 0)
        name += flat;
    return name;
}

} // namespace

int pitchClassOf(long value)
{
    // The remainder keeps the sign of value, hence the added 12; the second % brings 12..23 back
    // into range.
    return static_cast<int>(((value % 12) + 12) % 12);
}

bool isBlackKey(long midi)
{
    switch (pitchClassOf(midi)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

int keySignatureAlteration(char letter, int keySignature)
{
    // The first |keySignature| letters of the order are the altered ones: -3 takes "BEA", so E
    // gives -1 and D gives 0. Anything beyond seven counts as seven.
    const auto count = static_cast<std::size_t>(std::min(std::abs(keySignature), 7));
    if (keySignature > 0)
        return kSharpOrder.substr(0, count).find(letter) != std::string_view::npos ? 1 : 0;
    if (keySignature < 0)
        return kFlatOrder.substr(0, count).find(letter) != std::string_view::npos ? -1 : 0;
    return 0;
}

Spelling spellPitchClass(int pitchClass, int keySignature)
{
    const int c = pitchClassOf(pitchClass);
    // The key's own letters come first: pitch class 5 in six sharps stops at E with +1, never
    // reaching the table's F.
    for (int letter = 0; letter < 7; ++letter) {
        const int alteration = keySignatureAlteration(kLetters[letter], keySignature);
        if (pitchClassOf(kNaturalPitchClass[letter] + alteration) == c)
            return {letter, alteration};
    }
    return keySignature >= 0 ? kSharpTable[c] : kFlatTable[c];
}

int naturalPitchClass(int letterIndex)
{
    // A bad index throws std::out_of_range here, not the runtime_error of letterIndexToChar.
    return kNaturalPitchClass.at(static_cast<std::size_t>(letterIndex));
}

char letterIndexToChar(int letterIndex)
{
    if (letterIndex < 0 || letterIndex > 6)
        throw std::runtime_error("Bad letterIndex");
    return kLetters[letterIndex];
}

std::string pitchClassName(int pitchClass, int keySignature)
{
    return nameWith(spellPitchClass(pitchClass, keySignature), "#", "b");
}

int octaveOf(long midi, int alteration)
{
    // Taking the alteration off first gives the plain letter's number: B# at MIDI 60 counts as 59,
    // octave 3, and Cb at 59 counts as 60, octave 4.
    return static_cast<int>(floorDiv(midi - alteration, 12) - 1);
}

std::string noteName(int midi, int keySignature)
{
    const Spelling s = spellPitchClass(pitchClassOf(midi), keySignature);
    return nameWith(s, kSharpSign, kFlatSign) + std::to_string(octaveOf(midi, s.alteration));
}

double midiToFrequency(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

double frequencyToMidi(double hz)
{
    return 12.0 * std::log2(hz / 440.0) + 69.0;
}

Note noteFromMidi(long midi, int keySignature)
{
    const Spelling s = spellPitchClass(pitchClassOf(midi), keySignature);
    return Note{nameWith(s, "#", "b"), midi, octaveOf(midi, s.alteration),
                midiToFrequency(static_cast<double>(midi)), 0.0};
}

Note frequencyToNote(double hz, int keySignature)
{
    // Far outside any instrument (or not a frequency at all), the name stays a name: the
    // number is held where every octave and spelling still fits in an int.
    constexpr double kLowestNamed = -128.0, kHighestNamed = 255.0;
    // Zero, negative, infinite and NaN input all become -128. Cents are taken from this held
    // value, so input outside the limits reads 0 cents, while note.frequency keeps the raw hz.
    const double x = std::isfinite(hz) && hz > 0.0
                         ? std::clamp(frequencyToMidi(hz), kLowestNamed, kHighestNamed)
                         : kLowestNamed;
    const long midi = std::lround(x);
    Note note = noteFromMidi(midi, keySignature);
    note.frequency = hz;
    note.cents = (x - static_cast<double>(midi)) * 100.0;
    return note;
}

Note heardAs(long midi, double hz, int keySignature)
{
    Note note = noteFromMidi(midi, keySignature);
    note.frequency = hz;
    note.cents = (frequencyToMidi(hz) - static_cast<double>(midi)) * 100.0;
    return note;
}

StaffPosition staffPositionForFrequency(double hz, int keySignature, Clef clef)
{
    const long midi = std::lround(frequencyToMidi(hz));
    const Spelling s = spellPitchClass(pitchClassOf(midi), keySignature);
    const long n = floorDiv(midi - s.alteration, 12); // octave + 1
    // B4 is the treble clef's middle line, D3 the bass clef's.
    const int offset = clef == Clef::Treble ? 41 : 29;
    StaffPosition place;
    place.position = static_cast<int>(7 * n + s.letterIndex - offset);
    place.alteration = s.alteration;
    place.letterIndex = s.letterIndex;
    place.keyAlteration = keySignatureAlteration(letterIndexToChar(s.letterIndex), keySignature);
    // Also true for a natural that cancels the key: F natural in one sharp has alteration 0
    // against the key's +1.
    place.needsAccidental = place.alteration != place.keyAlteration;
    return place;
}

VoiceStaff voiceStaff(int lowestMidi, int highestMidi)
{
    // The sum is twice the range's middle: 124 centres it on E4, 114 on A3.
    const int sum = lowestMidi + highestMidi;
    if (sum >= 124)
        return VoiceStaff::Treble;
    if (sum < 114)
        return VoiceStaff::Bass;
    return VoiceStaff::TrebleOctaveDown;
}

std::string semitonesOffText(int semitones)
{
    const int n = std::abs(semitones);
    const char* way = semitones > 0 ? "high" : "low";
    if (n == 0)
        return {};
    if (n == 1)
        return fmt::format("a semitone too {}", way);
    if (n == 2)
        return fmt::format("a tone too {}", way);
    // Tested before the multiples, so 12 reads "an octave" and 24 "2 octaves"; 19 falls through to
    // plain semitones.
    if (n == kOctave)
        return fmt::format("an octave too {}", way);
    if (n % kOctave == 0)
        return fmt::format("{} octaves too {}", n / kOctave, way);
    return fmt::format("{} semitones too {}", n, way);
}

} // namespace music
