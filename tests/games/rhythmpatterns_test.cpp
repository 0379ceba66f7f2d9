#include "games/rhythmpatterns.h"

#include "music/writtenrhythm.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using rhythmpatterns::Grade;

// What a pattern's written rhythm holds: its values, dots, triplets, rests and ties.
struct Holds
{
    std::set<rhythm::Value> values;
    bool dots = false, triplets = false, rests = false, ties = false;
};

Holds holdsOf(const rhythmpatterns::Pattern& pattern)
{
    const QuestionRhythm r = rhythmpatterns::rhythmOf(pattern, 100.0);
    const rhythm::Written w = rhythm::write(r.times, r.meter, r.pickup, r.leadingRest);
    Holds h;
    for (const rhythm::Item& item : w.items) {
        if (item.isRest()) {
            // The rests that fill the last bar out are no lesson.
            if (&item != &w.items.back())
                h.rests = true;
            continue;
        }
        h.values.insert(item.value);
        h.dots = h.dots || item.dots > 0;
        h.triplets = h.triplets || item.triplet;
        h.ties = h.ties || item.tiedToNext;
    }
    return h;
}

} // namespace

// Each grade's patterns teach what the grade names and nothing of the grades after it; every
// pattern's first bar is whole.
TEST(RhythmPatterns, EachGradeHoldsWhatItTeachesAndNothingHarder)
{
    for (int g = 0; g < rhythmpatterns::kGradeCount; ++g) {
        const auto grade = static_cast<Grade>(g);
        const auto patterns = rhythmpatterns::ofGrade(grade);
        EXPECT_GE(patterns.size(), 3u) << "grade " << g;
        bool taught = false;
        for (const auto& p : patterns) {
            const std::string name = std::string(p.meter) + " " + p.body;
            const QuestionRhythm r = rhythmpatterns::rhythmOf(p, 100.0);
            ASSERT_FALSE(r.times.empty()) << name;
            ASSERT_TRUE(r.meter) << name;
            EXPECT_EQ(r.pickup, 0.0) << name << ": its first bar is whole";

            const Holds h = holdsOf(p);
            const bool shortNotes = h.values.count(rhythm::Value::Eighth) > 0;
            const bool sixteenths = h.values.count(rhythm::Value::Sixteenth) > 0;
            if (grade < Grade::Sixteenths) {
                EXPECT_FALSE(sixteenths) << name;
            }
            if (grade < Grade::Triplets) {
                EXPECT_FALSE(h.triplets) << name;
            }
            if (grade < Grade::TiesAndSyncopation) {
                EXPECT_FALSE(h.ties) << name;
            }
            if (grade < Grade::Dotted) {
                EXPECT_FALSE(h.dots) << name;
            }
            if (grade < Grade::Rests) {
                EXPECT_FALSE(h.rests) << name;
            }
            if (grade < Grade::Eighths) {
                EXPECT_FALSE(shortNotes) << name;
            }
            switch (grade) {
            case Grade::QuartersAndHalves:
                taught = true;
                break;
            case Grade::Eighths:
                taught = taught || shortNotes;
                break;
            case Grade::Rests:
                taught = taught || h.rests;
                break;
            case Grade::Dotted:
                taught = taught || h.dots;
                break;
            case Grade::TiesAndSyncopation:
                taught = taught || h.ties;
                break;
            case Grade::Triplets:
                taught = taught || h.triplets;
                break;
            case Grade::Sixteenths:
                taught = taught || sixteenths;
                break;
            }
        }
        EXPECT_TRUE(taught) << "grade " << g << " teaches what it names";
    }
}

// Three patterns in a row wholly in time go up a grade; two in a row with a note out of time
// come down one; the other kind ends a run; the first and last grades hold.
TEST(RhythmPatterns, TheNextGradeFollowsThePlayersTiming)
{
    struct Row
    {
        const char* name;
        Grade from;
        std::string played; // y: wholly in time, n: a note out of time
        Grade to;
    };
    const Row rows[] = {
        {"three in time", Grade::Eighths, "yyy", Grade::Rests},
        {"two in time", Grade::Eighths, "yy", Grade::Eighths},
        {"a miss ends the run", Grade::Eighths, "yynyy", Grade::Eighths},
        {"two misses", Grade::Dotted, "nn", Grade::Rests},
        {"one miss is a slip", Grade::Dotted, "nyn", Grade::Dotted},
        {"six in time, two grades", Grade::Eighths, "yyyyyy", Grade::Dotted},
        {"no grade under the first", Grade::QuartersAndHalves, "nnnn", Grade::QuartersAndHalves},
        {"none over the last", Grade::Sixteenths, "yyyyyy", Grade::Sixteenths},
        {"up, then down again", Grade::Triplets, "yyynn", Grade::Triplets},
    };
    for (const Row& row : rows) {
        rhythmpatterns::Progress p{row.from};
        for (const char c : row.played)
            p = rhythmpatterns::afterPattern(p, c == 'y');
        EXPECT_EQ(p.grade, row.to) << row.name;
    }
}
