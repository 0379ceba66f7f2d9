/*
 * Holds the graded patterns, turns them into rhythms and note counts, and steps the player's
 * grade. A pattern stays as text until needed: rhythmOf and noteCount each wrap it in a small ABC
 * tune and parse it, so both describe the same notes. The grade rule takes the old progress by
 * value and returns the new one, and the caller has to keep it.
 */
#include "games/rhythmpatterns.h"

#include "music/abc.h"

#include <algorithm>

namespace rhythmpatterns {

namespace {

abc::Tune tuneOf(const Pattern& pattern)
{
    const std::string text =
        std::string("X:1\nT:Pattern\nM:") + pattern.meter + "\nL:1/8\nK:C\n" + pattern.body + "\n";
    const auto parsed = abc::parse(text);
    // Text that yields no tune gives an empty one, so a body that does not parse shows up as a
    // pattern of zero notes.
    return parsed.tunes.empty() ? abc::Tune{} : parsed.tunes.front();
}

} // namespace

const std::vector<Pattern>& library()
{
    using G = Grade;
    // RhythmGame draws from a grade's patterns without testing for an empty list, so every grade
    // needs at least one entry here.
    static const std::vector<Pattern> patterns = {
        {G::QuartersAndHalves, "4/4", "C2 C2 C2 C2|"},
        {G::QuartersAndHalves, "4/4", "C4 C2 C2|"},
        {G::QuartersAndHalves, "4/4", "C2 C2 C4|C8|"},
        {G::QuartersAndHalves, "3/4", "C2 C2 C2|C4 C2|"},
        {G::Eighths, "4/4", "CC C2 CC C2|"},
        {G::Eighths, "4/4", "C2 CC CC C2|"},
        {G::Eighths, "3/4", "CC CC C2|"},
        {G::Eighths, "4/4", "CCCC C2 C2|CC CC C4|"},
        {G::Rests, "4/4", "C2 z2 C2 z2|"},
        {G::Rests, "4/4", "C2 C2 z2 C2|"},
        {G::Rests, "4/4", "z2 C2 C2 C2|"},
        {G::Rests, "3/4", "CC z2 C2|C4 z2|"},
        {G::Dotted, "4/4", "C3 C C2 C2|"},
        {G::Dotted, "4/4", "C6 C2|"},
        {G::Dotted, "3/4", "C3 C C2|C6|"},
        {G::Dotted, "6/8", "C3 C3|CCC C3|"},
        {G::TiesAndSyncopation, "4/4", "C C2 C C2 C2|"},
        {G::TiesAndSyncopation, "4/4", "C2 C2- C2 C2|"},
        {G::TiesAndSyncopation, "4/4", "C3 C3 C2|"},
        {G::TiesAndSyncopation, "4/4", "z C2 C C2 C2|"},
        {G::Triplets, "4/4", "(3CCC C2 C2 C2|"},
        {G::Triplets, "4/4", "C2 (3CCC C2 (3CCC|"},
        {G::Triplets, "4/4", "(3C2C2C2 C2 C2|"},
        {G::Sixteenths, "4/4", "C/C/C/C/ C2 C2 C2|"},
        {G::Sixteenths, "4/4", "C2 C/C/C C C/C/ C2|"},
        {G::Sixteenths, "2/4", "C/C/C/C/ C/C/C|"},
    };
    return patterns;
}

std::vector<Pattern> ofGrade(Grade grade)
{
    std::vector<Pattern> out;
    std::copy_if(library().begin(), library().end(), std::back_inserter(out),
                 [&](const Pattern& p) { return p.grade == grade; });
    return out;
}

QuestionRhythm rhythmOf(const Pattern& pattern, double tempo)
{
    const abc::Tune tune = tuneOf(pattern);
    return {tune.times, tune.meter, tune.pickup, tune.leadingRest, tempo};
}

std::size_t noteCount(const Pattern& pattern)
{
    return tuneOf(pattern).notes.size();
}

Progress afterPattern(Progress p, bool wholly)
{
    if (wholly) {
        p.missRun = 0;
        // From Eighths with a run of 2, another good pattern makes 3: the run returns to 0 and the
        // grade becomes Rests. At Sixteenths the grade stays put, but the run still starts again.
        if (++p.inTimeRun >= kInTimeToRise) {
            p.inTimeRun = 0;
            p.grade = static_cast<Grade>(std::min(static_cast<int>(p.grade) + 1, kGradeCount - 1));
        }
    } else {
        p.inTimeRun = 0;
        // Two misses running at Dotted lead to Rests; at the lowest grade the clamp to 0 holds it
        // there.
        if (++p.missRun >= kMissesToFall) {
            p.missRun = 0;
            p.grade = static_cast<Grade>(std::max(static_cast<int>(p.grade) - 1, 0));
        }
    }
    return p;
}

} // namespace rhythmpatterns
