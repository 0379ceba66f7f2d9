#pragma once

// A tolerant reader for the part of ABC notation that carries a melody: the notes in playing
// order with their start times and durations, and the tune's title, key and tempo. It never
// fails as a whole; what it cannot use it skips and reports as a numbered-line message.
// Repeats are played out, ties merged, chords read as their top note. Pure; any thread.

#include "music/timesignature.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace abc {

inline constexpr std::size_t kMaxNotes = 10000;
inline constexpr int kMaxNumber = 99999; // numbers in lengths, tuplets and counts saturate here

struct Key
{
    int fifths = 0; // -7..7, sharps positive
    int tonic = 0;  // pitch class of the tonic
    std::string mode = "major";

    bool operator==(const Key&) const = default;
};

struct Tune
{
    int number = 0;      // X:, 0 when missing or unreadable
    std::string title;   // the first T:, "Untitled" when there is none
    std::string keyText; // the first K: as written
    Key key;
    std::vector<int> notes; // MIDI numbers in playing order, at most kMaxNotes
    std::vector<std::pair<double, double>> times; // start and duration in whole notes
    double tempo = 120.0;                         // quarter notes per minute
    // The M: field where the music begins; nothing for a free metre (none, or no M: at all).
    std::optional<music::TimeSignature> meter;
    // Whole notes before the first bar line when they are less than a bar (an anacrusis); 0 when
    // the tune begins with a whole bar.
    double pickup = 0.0;
    // Whole notes of rest before the first note (which the times start from).
    double leadingRest = 0.0;
    std::string source; // the tune's lines as read, each ending in a newline
};

struct ParseWarning
{
    int line = 0; // 1-based, in the whole text
    std::string message;

    bool operator==(const ParseWarning&) const = default;
};

struct ParseResult
{
    std::vector<Tune> tunes;
    std::vector<ParseWarning> warnings;
};

ParseResult parse(std::string_view text);

// Reads a K: value such as "G", "F#m", "D Dorian" or "none". False, leaving `key` as it was,
// when it is not a key (or would need more than seven sharps or flats).
bool readKey(std::string_view text, Key& key);

// The key with `fifths` sharps (negative: flats) in a mode named as readKey takes it ("minor",
// "Dorian", "aeolian"); an unknown or empty mode is major. `fifths` is clamped to -7..7.
Key keyOfSignature(int fifths, std::string_view mode);

// readKey, keeping only the key signature.
bool keySignatureFor(std::string_view text, int& fifths);

} // namespace abc
