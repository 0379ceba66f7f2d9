#pragma once

// One instrument's layout: its open strings (or, for keys and voices, its lowest note), how far
// each reaches, and how suggested boxes are cut from it. A plain value; the list of them and
// their storage are the instruments store's.

#include <string>
#include <vector>

enum class InstrumentType : int
{
    Guitar = 0,
    BassGuitar = 1,
    Violin = 2,
    Keyboard = 3,
    Voice = 4
};

// Guitar and bass guitar: the instruments with frets, a fretboard view and guitar notation.
constexpr bool isFretted(InstrumentType type)
{
    return type == InstrumentType::Guitar || type == InstrumentType::BassGuitar;
}

// The instrument as a sentence names it: "the guitar", "your voice".
constexpr const char* instrumentNoun(InstrumentType type)
{
    switch (type) {
    case InstrumentType::Guitar:
        return "the guitar";
    case InstrumentType::BassGuitar:
        return "the bass guitar";
    case InstrumentType::Violin:
        return "the violin";
    case InstrumentType::Keyboard:
        return "the keyboard";
    case InstrumentType::Voice:
        return "your voice";
    }
    return "the instrument";
}

struct InstrumentTuning
{
    int id = 0;
    std::string name;
    InstrumentType type = InstrumentType::Guitar;
    std::vector<int>
        strings;     // open strings as MIDI numbers, lowest first; one entry for keys and voices
    int maxFret = 1; // semitones above each open string
    int windowWidth = 1;    // frets one suggested box spans
    int suppressRadius = 0; // fewest frets between the starts of two suggested boxes

    bool operator==(const InstrumentTuning&) const = default;
};
