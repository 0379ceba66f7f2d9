/*
 * Checks how note times become written notes, rests, ties, bars and beams. Each tune is given as
 * ABC text, parsed, and passed to rhythm::write, and the resulting items are turned into a line of
 * words that can be compared with an expected string. The same route gives the positions and note
 * indexes checked at the end. Errors in the ABC reader would therefore show up here too.
 */
#include "music/writtenrhythm.h"

#include "music/abc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One item as a word: w h q 8 16 32, a dot for each dot, t for a triplet's, ~ tied on, =N
// beamed with beam N; a rest begins with r; bars apart by " | ".
std::string describe(const rhythm::Written& w)
{
    // Indexed by the numeric value of the item's note value, so the order must match that enum's.
    static const char* const names[] = {"w", "h", "q", "8", "16", "32"};
    std::string out;
    int bar = 0;
    for (const rhythm::Item& item : w.items) {
        // A bar change adds one separator before the item, and nothing is added before the first
        // item.
        if (!out.empty())
            out += item.bar != bar ? " | " : " ";
        bar = item.bar;
        out += item.isRest() ? "r" : "";
        out += names[static_cast<int>(item.value)];
        out += std::string(std::size_t(item.dots), '.');
        out += item.triplet ? "t" : "";
        out += item.tiedToNext ? "~" : "";
        if (item.beam >= 0)
            out += "=" + std::to_string(item.beam);
    }
    return out;
}

rhythm::Written written(const std::string& header, const std::string& body)
{
    // The header goes before K:, because the key field ends an ABC tune's header and the music
    // follows it.
    const abc::Tune tune = abc::parse("X:1\nT:R\n" + header + "K:C\n" + body + "\n").tunes.at(0);
    // Times count from the first sounded note, so the pickup and the opening rest are passed along
    // to place that note within its bar.
    return rhythm::write(tune.times, tune.meter, tune.pickup, tune.leadingRest);
}

} // namespace

TEST(WrittenRhythm, ValuesTiesRestsAndBeamsFollowTheMetre)
{
    struct Row
    {
        const char* name;
        const char* header;
        const char* body;
        const char* expected;
    };
    // Notes are split where the metre needs it. In the syncopated row D2 starts half a beat in, so
    // it becomes two tied eighths, one in each beat's beam. A rest filling a whole bar is written
    // as a whole rest even in 3/4, and a last bar that falls short is completed with rests.
    const Row rows[] = {
        {"eighths in 4/4, beamed by the beat", "M:4/4\nL:1/8\n", "CDEF GABc|",
         "8=0 8=0 8=1 8=1 8=2 8=2 8=3 8=3"},
        {"eighths in 6/8, beamed in threes", "M:6/8\nL:1/8\n", "CDE FGA|",
         "8=0 8=0 8=0 8=1 8=1 8=1"},
        {"a dotted quarter and its eighth", "M:4/4\nL:1/8\n", "C3 D C2 C2|", "q. 8 q q"},
        {"a triplet of eighths", "M:4/4\nL:1/8\n", "(3CDE F2 G2 z2|", "8t=0 8t=0 8t=0 q q rq"},
        {"rests from the second beat", "M:4/4\nL:1/4\n", "C z z2|", "q rq rh"},
        {"a rest that fills its bar, in 3/4", "M:3/4\nL:1/4\n", "C3|z3|D3|", "h. | rw | h."},
        {"a note over the bar line is tied", "M:4/4\nL:1/4\n", "C3 D2 E3|", "h. q~ | q h."},
        {"syncopation shows the beat", "M:4/4\nL:1/8\n", "C D2 E D2 E2|", "8=0 8~=0 8=1 8=1 q q"},
        {"an anacrusis leads into the first bar", "M:3/4\nL:1/4\n", "C | D2 E | F3|",
         "q | h q | h."},
        {"sixteenths in 2/4", "M:2/4\nL:1/8\n", "C/D/E/F/ G2|", "16=0 16=0 16=0 16=0 q"},
        {"a dotted quarter on 6/8's second beat", "M:6/8\nL:1/8\n", "C D E F3|", "8=0 8=0 8=0 q."},
        {"a dotted rest for 6/8's beat", "M:6/8\nL:1/8\n", "C D E z3|", "8=0 8=0 8=0 rq."},
        {"the last bar filled with rests", "M:4/4\nL:1/4\n", "C D E F|G A|", "q q q q | q q rh"},
        {"a free metre has no bars", "L:1/4\n", "C D E F G|", "q q q q q"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(describe(written(row.header, row.body)), row.expected) << row.name;
}

TEST(WrittenRhythm, EachNoteIsFoundAtThePieceStruckAndTheMetreIsTheTunes)
{
    const rhythm::Written w = written("M:4/4\nL:1/4\n", "z C3 | D2 E2|");
    EXPECT_EQ(w.meter, (music::TimeSignature{4, 4}));
    // A quarter note is 48 ticks, so a 4/4 bar has 4 * 48 = 192.
    EXPECT_EQ(w.barTicks, 192);
    EXPECT_EQ(describe(w), "rq h. | h h") << "the first bar begins with its rest";
    EXPECT_EQ(w.items[1].start, 48) << "the first note after the bar's rest, on beat two";
    // Item 0 is the rest, so the three notes are found at items 1, 2 and 3.
    EXPECT_EQ(rhythm::firstItemOfEachNote(w, 3), (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(written("M:C|\n", "C4|").meter, (music::TimeSignature{2, 2}));
    // In 6/8 the beat is a dotted quarter, three eighths of 24 ticks each.
    EXPECT_EQ(rhythm::beatTicks({6, 8}), 72);
    EXPECT_EQ(rhythm::beatTicks({3, 4}), 48);
}
