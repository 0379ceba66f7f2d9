#pragma once

// The Rhythm mode's library: patterns of one or two bars, each written as an ABC line of
// lengths on one pitch, graded from the plainest to the hardest, and the rule that picks the
// grade of the next pattern from how the player's last ones went. Pure.
//
// The grades, in order: quarters and halves; eighths; rests; dotted notes; ties and
// syncopation; triplets; sixteenths.
//
// The rule: a grade up after kInTimeToRise patterns in a row played wholly in time, a grade
// down after kMissesToFall patterns in a row with a note out of time; a pattern of the other
// kind ends either run. One good pattern is luck, three are the grade learnt; two misses in a row
// are a grade too hard, one is a slip.

#include "games/question.h"

#include <string>
#include <vector>

namespace rhythmpatterns {

enum class Grade : int
{
    QuartersAndHalves,
    Eighths,
    Rests,
    Dotted,
    TiesAndSyncopation,
    Triplets,
    Sixteenths,
};
inline constexpr int kGradeCount = 7;
inline constexpr int kInTimeToRise = 3;
inline constexpr int kMissesToFall = 2;

struct Pattern
{
    Grade grade;
    const char* meter; // "4/4", "3/4", "6/8"
    const char* body;  // ABC lengths on the note C, at L:1/8 (z for a rest)
};

// Every pattern, grade by grade.
const std::vector<Pattern>& library();
std::vector<Pattern> ofGrade(Grade grade);

// A pattern's rhythm, at `tempo` quarters a minute.
QuestionRhythm rhythmOf(const Pattern& pattern, double tempo);
// How many notes it has (a tie is one note).
std::size_t noteCount(const Pattern& pattern);

struct Progress
{
    Grade grade = Grade::QuartersAndHalves;
    int inTimeRun = 0; // patterns in a row played wholly in time
    int missRun = 0;   // patterns in a row with a note out of time

    bool operator==(const Progress&) const = default;
};

// The progress after a pattern played wholly in time or not.
Progress afterPattern(Progress progress, bool whollyInTime);

} // namespace rhythmpatterns
