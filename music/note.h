#pragma once

// The vocabulary of pitch: MIDI numbers, frequencies, spelled names and staff places.
// Pure functions, callable from any thread. MIDI 69 is A4 = 440 Hz, 60 is C4; pitch classes
// run 0..11 with 0 = C; key signatures run -7..+7, sharps positive.

#include <cstdint>
#include <string>
#include <string_view>

namespace music {

// Semitones in an octave.
inline constexpr int kOctave = 12;

struct Note
{
    std::string name; // letter and ASCII accidental, no octave: C, F#, Bb
    std::int64_t midi = 0;
    std::int32_t octave = 0;
    double frequency = 0; // Hz: computed from midi, or as measured
    double cents = 0;     // measured distance from midi, -50..+50; 0 for a note made from midi

    bool operator==(const Note&) const = default;
};

struct Spelling
{
    int letterIndex = 0; // 0..6 for C D E F G A B
    int alteration = 0;  // -1 flat, 0 natural, +1 sharp

    bool operator==(const Spelling&) const = default;
};

enum class Clef
{
    Treble = 0,
    Bass = 1
};

struct StaffPosition
{
    int position = 0; // diatonic steps from the middle line; lines are even
    int alteration = 0;
    bool needsAccidental = false;
    int letterIndex = 0;
    int keyAlteration = 0; // what the key signature itself gives this letter

    bool operator==(const StaffPosition&) const = default;
};

enum class VoiceStaff
{
    Treble = 0,
    TrebleOctaveDown = 1,
    Bass = 2
};

// The orders in which sharps and flats enter a key signature.
inline constexpr std::string_view kSharpOrder = "FCGDAEB";
inline constexpr std::string_view kFlatOrder = "BEADGCF";

inline constexpr std::string_view kSharpSign = "\u266F";
inline constexpr std::string_view kFlatSign = "\u266D";

// Reduces any integer to 0..11, so -1 is 11.
int pitchClassOf(long value);

// A black key on a piano: C#, D#, F#, G# or A# in any octave.
bool isBlackKey(long midi);

// Spells a pitch class in a key: the key's own note when it has one (so E#, B#, Cb and Fb
// arise in the extreme keys), else the sharp table for k >= 0 and the flat table for k < 0.
Spelling spellPitchClass(int pitchClass, int keySignature);

// The pitch class of a letter with no accidental: C is 0, D 2, ..., B 11; letterIndex 0..6.
int naturalPitchClass(int letterIndex);

// 'C'..'B'; throws std::runtime_error("Bad letterIndex") outside 0..6.
char letterIndexToChar(int letterIndex);

// Letter and ASCII accidental: F#, Bb, E.
std::string pitchClassName(int pitchClass, int keySignature);

// Letter, Unicode accidental and octave, for people to read: F♯4, B♭2, C-1.
std::string noteName(int midi, int keySignature);

// How far a played note was from the one asked, for a player to read: "a semitone too low",
// "a tone too high", "3 semitones too low", "an octave too high"; empty for none.
std::string semitonesOffText(int semitones);

// Octave by scientific pitch notation, from the spelled letter: B#3 is MIDI 60.
int octaveOf(long midi, int alteration);

Note noteFromMidi(long midi, int keySignature);

// The nearest note to a measured frequency (positive and finite), with its cents.
Note frequencyToNote(double hz, int keySignature);
// The note `midi`, spelled in the key, as heard at `hz`: its cents are measured from `midi`,
// however far that is (a held note wavering past the midpoint stays its own note).
Note heardAs(long midi, double hz, int keySignature);

// Equal temperament: 440 * 2^((midi - 69) / 12).
double midiToFrequency(double midi);

// The fractional MIDI number of a frequency: 12 * log2(hz / 440) + 69.
double frequencyToMidi(double hz);

StaffPosition staffPositionForFrequency(double hz, int keySignature, Clef clef);

// +1 when the signature sharpens the letter, -1 when it flattens it, else 0.
int keySignatureAlteration(char letter, int keySignature);

VoiceStaff voiceStaff(int lowestMidi, int highestMidi);

} // namespace music
