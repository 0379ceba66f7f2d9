#pragma once

// A tune's rhythm as a staff writes it: its notes and the rests between them cut at the bar
// lines, each piece a note value (whole to thirty-second, dotted, or a triplet's), pieces of
// one note tied, and the short notes of each beat beamed together. Pure; any thread.
//
// Time is counted in ticks, 192 to a whole note, so every value and every triplet is a whole
// number of them (a thirty-second is 6, a triplet eighth 16).
//
// The rules, in order:
// 1. Bar lines cut: a note that sounds over one is written in each bar, tied.
// 2. A note shows the beat: one begun off the beat is written to the next beat and tied on
//    from there (an eighth tied to an eighth across the beat, not a quarter over it).
// 3. Triplets are written as triplets when their length is two thirds of a value.
// 4. A rest that fills its bar is a whole rest, whatever the metre.
// 5. Eighths and shorter notes within one beat, with no rest between, share a beam; a compound
//    metre's beat is three of its units.
// 6. A rest starts where its own value falls in the bar (a quarter rest and a half rest from
//    the second beat of 4/4, not a dotted half), and is dotted only as a compound metre's beat.

#include "music/timesignature.h"

#include <optional>
#include <utility>
#include <vector>

namespace rhythm {

inline constexpr int kTicksPerWhole = 192;

enum class Value
{
    Whole,
    Half,
    Quarter,
    Eighth,
    Sixteenth,
    ThirtySecond,
};

// Beams or flags a value carries: an eighth one, a sixteenth two, a thirty-second three.
int beamsOf(Value value);

struct Item
{
    int note = -1;  // the tune's note this piece sounds; -1 for a rest
    int start = 0;  // ticks from the first bar's downbeat (before the first note: an anacrusis)
    int length = 0; // ticks
    Value value = Value::Quarter;
    int dots = 0;
    bool triplet = false;
    bool tiedToNext = false;
    int beam = -1; // the items of one beam share its number
    int bar = 0;

    bool isRest() const { return note < 0; }
};

struct Written
{
    std::optional<music::TimeSignature> meter; // nothing: a free metre, no bar lines
    std::vector<Item> items;
    int barTicks = 0; // 0 for a free metre
};

// One bar's and one beat's length in ticks.
int barTicks(const music::TimeSignature& meter);
int beatTicks(const music::TimeSignature& meter);

// `times`: each note's start and length in whole notes, in playing order (a tune's `times`);
// `pickup`: whole notes before the first bar line, when less than a bar (the first bar is then
// short); `leadingRest`: whole notes of rest before the first note, written as rests. A free
// metre is written in beats of a quarter without bar lines.
Written write(const std::vector<std::pair<double, double>>& times,
              const std::optional<music::TimeSignature>& meter, double pickup = 0.0,
              double leadingRest = 0.0);

// The first item of each of the tune's notes (the piece struck), by note index.
std::vector<std::size_t> firstItemOfEachNote(const Written& written, std::size_t noteCount);

} // namespace rhythm
