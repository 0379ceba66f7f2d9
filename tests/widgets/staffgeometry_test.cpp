/*
 * Checks the arithmetic behind the score widget with plain numbers, without building a widget. The
 * functions take positions, sizes or placements and return their result, so each row stands alone;
 * even the ottava in force is passed in as an argument. Positions count steps from the middle
 * line, with the outer lines at 4 and -4.
 */
#include "widgets/staffgeometry.h"

#include <gtest/gtest.h>

using namespace staff;

TEST(StaffGeometry, OttavaFromNoShift)
{
    struct Case
    {
        int position;
        int ottava;
    };
    // The rows sit on both sides of each limit: 8va begins at 12 and 15ma at 19, mirrored below
    // the staff.
    const Case cases[] = {{11, 0},  {12, 1},   {18, 1},   {19, 2},   {30, 2},
                          {-11, 0}, {-12, -1}, {-18, -1}, {-19, -2}, {-30, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(chooseOttava(c.position, 0), c.ottava) << c.position;
}

TEST(StaffGeometry, OttavaHysteresis)
{
    struct Case
    {
        int position;
        int current;
        int ottava;
    };
    // An ottava begins at 12 but holds while the written place is at least 2, so 9 to 11 depend on
    // the note before. This keeps a line that hovers near the limit from switching back and forth.
    const Case cases[] = {
        {9, 1, 1},                              // written 2: stays
        {8, 1, 0},                              // written 1: off
        {-9, -1, -1},  {-8, -1, 0}, {14, 2, 1}, // written 0 with 15ma: relaxes to 8va (written 7)
        {3, 2, 0},                              // far below: all the way off
        {20, 1, 2},                             // written 13 with 8va: up to 15ma
        {-20, -1, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseOttava(c.position, c.current), c.ottava)
            << c.position << " from " << c.current;
}

TEST(StaffGeometry, KeySignaturePlaces)
{
    // In the order the signs are written. Treble sharps begin with F5 on the top line (4) and C5
    // (1); bass flats begin with B flat 2 (-2) and E flat 3 (1).
    EXPECT_EQ(keySignaturePositions(music::Clef::Treble, true),
              (std::array<int, 7>{4, 1, 5, 2, -1, 3, 0}));
    EXPECT_EQ(keySignaturePositions(music::Clef::Bass, false),
              (std::array<int, 7>{-2, 1, -3, 0, -4, -1, -5}));
}

TEST(StaffGeometry, LedgerLines)
{
    EXPECT_EQ(ledgerLines(5), std::vector<int>{});
    // Lines fall on even positions from 6 outward, listed from the staff towards the note. A note
    // at 9 rests on the line at 8, so it needs no line of its own.
    EXPECT_EQ(ledgerLines(9), (std::vector<int>{6, 8}));
    EXPECT_EQ(ledgerLines(-11), (std::vector<int>{-6, -8, -10}));
}

TEST(StaffGeometry, StaffSpaceIsClampedAndStavesCentred)
{
    EXPECT_EQ(staffSpace(10, 10, 4.0), kMinSpace);
    EXPECT_EQ(staffSpace(100000, 100000, 4.0), kMaxSpace);
    EXPECT_DOUBLE_EQ(staffSpace(10000, 270, 4.0), 10.0);
    const auto tops = staffTops(300, 10, 2);
    // Two staves of four spaces with six between them make 14 spaces. At 10 pixels a space that is
    // 140 of the 300, so the tops are at 80 and 180.
    EXPECT_DOUBLE_EQ(tops[0], (300 - 10 * 14) / 2.0);
    EXPECT_DOUBLE_EQ(tops[1], tops[0] + 100);
}

TEST(StaffGeometry, ScrollAndEdgeFading)
{
    EXPECT_EQ(restingScroll(0, 9, 40), 0);
    // The current note has a third of the slots before it: 20 - 9 / 3 = 17. At 39 that would be
    // 36, but the last nine of forty notes begin at 31. With fewer notes than slots the scroll
    // stays at 0.
    EXPECT_EQ(restingScroll(20, 9, 40), 17);
    EXPECT_EQ(restingScroll(39, 9, 40), 31);
    EXPECT_EQ(restingScroll(5, 9, 4), 0);

    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 3.0, 9, false, false), 1.0);
    // In the outermost slot a note drops to a quarter, then fades evenly to nothing one slot
    // further out: half a slot past the edge gives 0.125. The flags switch this off at an end
    // where no more notes follow.
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 0.0, 9, false, false), 0.25);
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 0.0, 9, true, false), 1.0);
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, -0.5, 9, false, false), 0.125);
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, -1.0, 9, false, false), 0.0);
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 8.0, 9, false, false), 0.25); // u = 1
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 8.0, 9, false, true), 1.0);   // the last note stays
    EXPECT_DOUBLE_EQ(edgeAlpha(1.0, 9.5, 9, false, false), 0.0);
}

// Notes above the staff each drew an "8va" of their own, and the labels ran into each other.
// A run of notes under the same shift shares one bracket.
TEST(StaffGeometry, ConsecutiveNotesUnderOneOttavaShareOneBracket)
{
    using staff::OttavaRun;
    using staff::Placement;
    const auto note = [](int ottava, bool hidden = false, music::Clef clef = music::Clef::Treble) {
        Placement p;
        p.ottava = ottava;
        p.hidden = hidden;
        p.clef = clef;
        return p;
    };
    struct Row
    {
        const char* name;
        std::vector<Placement> sequence;
        std::vector<OttavaRun> runs;
    };
    // A run holds the indices of its first and last note, both included, so {1, 3} covers three
    // notes and {0, 0} just one.
    const Row rows[] = {
        {"none", {note(0), note(0)}, {}},
        {"one run", {note(0), note(1), note(1), note(1), note(0)}, {{1, 3}}},
        {"up then down", {note(1), note(1), note(-1)}, {{0, 1}, {2, 2}}},
        {"a hidden note ends a run", {note(1), note(1, true), note(1)}, {{0, 0}, {2, 2}}},
        {"another staff ends a run",
         {note(1), note(1, false, music::Clef::Bass)},
         {{0, 0}, {1, 1}}},
        {"two runs apart", {note(1), note(0), note(1)}, {{0, 0}, {2, 2}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(staff::ottavaRuns(row.sequence), row.runs) << row.name;
}
