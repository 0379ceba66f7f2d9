/*
 * Checks where notes lie on a fretted neck, which run of frets holds a set of them, and the hints
 * a player is given. makeNeck sorts the open strings from low to high, and a position is a string
 * index counted from the lowest, plus a fret. Guide gives no hint until setBox has run; then it
 * describes a note by its octave within the box or by a string, as its second constructor argument
 * chooses.
 */
#include "music/fretboard.h"

#include "music/scale.h"

#include <gtest/gtest.h>

namespace {

using fretboard::FretRange;
using fretboard::Position;

const fretboard::Neck kGuitar = fretboard::makeNeck({64, 59, 55, 50, 45, 40}, 15);

// Keeps the notes of C major by leaving out pitch classes 1, 3, 6, 8 and 10.
std::vector<std::int64_t> cMajorBetween(int low, int high)
{
    std::vector<std::int64_t> notes;
    for (int n = low; n <= high; ++n) {
        if (music::pitchClassOf(n) != 1 && music::pitchClassOf(n) != 3 &&
            music::pitchClassOf(n) != 6 && music::pitchClassOf(n) != 8 &&
            music::pitchClassOf(n) != 10)
            notes.push_back(n);
    }
    return notes;
}

} // namespace

TEST(Fretboard, PositionsAndTheNarrowestBox)
{
    EXPECT_EQ(kGuitar.strings, (std::vector<int>{40, 45, 50, 55, 59, 64})) << "lowest string first";
    // 64 is 14 above the string at 50, 9 above 55, 5 above 59, and the open top string. The two
    // lowest strings would need frets 24 and 19, past the neck's 15.
    EXPECT_EQ(fretboard::positionsOf(kGuitar, 64, {0, 15}),
              (std::vector<Position>{{2, 14}, {3, 9}, {4, 5}, {5, 0}}));
    EXPECT_TRUE(fretboard::positionsOf(kGuitar, 21, {0, 15}).empty());
    EXPECT_EQ(fretboard::positionsOf(kGuitar, 64, {-3, 6}),
              (std::vector<Position>{{4, 5}, {5, 0}}));

    struct Row
    {
        const char* name;
        std::vector<std::int64_t> notes;
        std::optional<FretRange> expected;
    };
    // The fewest frets win, then the lowest start: 48 to 60 also fits in frets 2 to 5, just as
    // wide as 0 to 3.
    const Row rows[] = {
        {"C major, C3 to C4", cMajorBetween(48, 60), FretRange{0, 3}},
        // E2 only at fret 0 and G4 at fret 3 of the top string: the open position holds both.
        {"C major, E2 to G4", cMajorBetween(40, 67), FretRange{0, 3}},
        {"C major, E2 to G5: E2 open, G5 only at fret 15", cMajorBetween(40, 79), std::nullopt},
        {"no notes", {}, std::nullopt},
        {"one note high up: the lowest start wins", {76}, FretRange{12, 12}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fretboard::boxFrets(kGuitar, row.notes), row.expected) << row.name;
}

TEST(Fretboard, StringNamesAndDistances)
{
    // Low and high are added where two strings share a letter, as the E strings do here and the B
    // strings below. The last argument is the key signature, which picks C# or Db.
    EXPECT_EQ(fretboard::stringName(kGuitar, 0, 0), "the low E string");
    EXPECT_EQ(fretboard::stringName(kGuitar, 1, 0), "the A string");
    EXPECT_EQ(fretboard::stringName(kGuitar, 5, 0), "the high E string");
    const auto seven = fretboard::makeNeck({35, 40, 45, 50, 55, 59, 64}, 24);
    EXPECT_EQ(fretboard::stringName(seven, 0, 0), "the low B string");
    EXPECT_EQ(fretboard::stringName(seven, 5, 0), "the high B string");
    const auto odd = fretboard::makeNeck({61}, 12);
    EXPECT_EQ(fretboard::stringName(odd, 0, 2), "the C# string");
    EXPECT_EQ(fretboard::stringName(odd, 0, -2), "the Db string");

    // The sign gives the direction. Distances such as 7 and 13, neither short nor whole octaves,
    // give no text.
    const std::pair<int, const char*> distances[] = {
        {0, ""},
        {1, "one fret too high"},
        {-3, "three frets too low"},
        {4, "four frets too high"},
        {7, ""},
        {12, "an octave too high"},
        {13, ""},
        {-24, "2 octaves too low"},
    };
    for (const auto& [d, text] : distances)
        EXPECT_EQ(fretboard::distanceText(d), text) << d;
}

TEST(Fretboard, TheGuideSaysWhereToPlay)
{
    // Names off: which of the note's octaves in the box.
    fretboard::Guide byOctave(kGuitar, false);
    EXPECT_EQ(byOctave.where(60), "") << "before a box is set";
    byOctave.setBox(48, 84, cMajorBetween(48, 84), 0, 1);
    // C occurs at 48, 60, 72 and 84, and its rank is counted from the nearer end.
    const std::pair<int, const char*> octaves[] = {
        {60, " (the 2nd lowest of the 4 in your box)"},
        {72, " (the 2nd highest of the 4 in your box)"},
        {48, " (the lowest of the 4 in your box)"},
        {84, " (the highest of the 4 in your box)"},
        {90, ""},
    };
    for (const auto& [note, text] : octaves)
        EXPECT_EQ(byOctave.where(note), text) << note;
    byOctave.setBox(48, 79, cMajorBetween(48, 79), 0, 1);
    // D lies at 50, 62 and 74, and A at 57 and 69.
    EXPECT_EQ(byOctave.where(62), " (the middle of the 3 in your box)");
    EXPECT_EQ(byOctave.where(57), " (the lower of the 2 in your box)");

    // Names on: one string, the same within a question.
    fretboard::Guide byString(kGuitar, true);
    byString.setBox(48, 60, cMajorBetween(48, 60), 0, 12345);
    ASSERT_EQ(byString.boxFrets(), (FretRange{0, 3}));
    EXPECT_EQ(byString.fretsFor(52), (FretRange{0, 3}));
    EXPECT_EQ(byString.fretsFor(76), (FretRange{0, 15})) << "not in the box: the whole neck";
    const auto first = byString.namedPosition(52);
    ASSERT_TRUE(first);
    EXPECT_EQ(byString.namedPosition(52), first);
    const std::string where = byString.where(52);
    EXPECT_TRUE(where == " on the D string" || where == " on the low E string") << where;
    // 48 is fret 3 of the A string; its other place, fret 8 of the low E string, is outside frets
    // 0 to 3.
    EXPECT_EQ(byString.where(48), " on the A string") << "C3 has one place in the box";
}
