#pragma once

// Where notes lie on a fretted neck: the neck model, a note's positions, the narrowest fret
// window that reaches a set of notes, the strings' spoken names, how far a played note was off,
// and the guide that answers where-is-this-note for the current box. Pure computations.

#include "music/boxguide.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fretboard {

inline constexpr int kMaxBoxSpan = 6; // frets: wider than this is no box a hand can hold

struct Neck
{
    std::vector<int> strings; // open-string MIDI numbers, lowest first
    int maxFret = 0;

    bool operator==(const Neck&) const = default;
};

struct Position
{
    int string = 0; // index into Neck::strings
    int fret = 0;   // 0: the open string

    bool operator==(const Position&) const = default;
};

struct FretRange
{
    int low = 0;
    int high = 0;

    bool operator==(const FretRange&) const = default;
};

// The pitch class's plain name: sharps above key 0, flats otherwise ("C#" / "Db").
std::string openStringNote(int midi, int keySignature);
Neck makeNeck(std::vector<int> strings, int maxFret);
// At most one position a string, lowest string first.
std::vector<Position> positionsOf(const Neck& neck, std::int64_t midi, FretRange range);
// The narrowest window of at most kMaxBoxSpan frets reaching every note; the lowest on a tie.
std::optional<FretRange> boxFrets(const Neck& neck, const std::vector<std::int64_t>& notes);
// "the A string", or "the low E string" / "the high E string" where two share a name.
std::string stringName(const Neck& neck, int string, int keySignature);
// "two frets too high", "an octave too low"; empty for distances it has no words for.
std::string distanceText(int semitones);

// The game's view of the neck while the fretboard view is on.
class Guide : public BoxGuide
{
public:
    Guide(Neck neck, bool namesStrings);

    void setBox(int lowNote, int highNote, const std::vector<std::int64_t>& notes, int keySignature,
                std::uint32_t seed) override;
    std::string where(std::int64_t midi) const override;

    const Neck& neck() const { return board; }
    bool namesStrings() const { return named; }
    const std::optional<FretRange>& boxFrets() const { return box; }
    // The box's frets when the note can be played there, else the whole neck.
    FretRange fretsFor(std::int64_t midi) const;
    std::vector<Position> positionsInBox(std::int64_t midi) const;
    // The one position a question names for the note, stable within a question.
    std::optional<Position> namedPosition(std::int64_t midi) const;

private:
    Neck board;
    bool named = true;
    int lowNote = 0;
    int highNote = -1; // an empty range until a box is set
    int keySignature = 0;
    std::uint32_t seed = 0;
    std::optional<FretRange> box;
};

} // namespace fretboard
