/*
 * Checks the boxes, runs of frets in which a scale is played, that are generated for a key, a
 * scale and an instrument. The first box covers the entire range and the rest follow in ascending
 * order, so expectBoxes starts comparing at the second. Keys are given in fifths, and a fret
 * number is added to a string's open MIDI note to get the note it sounds.
 */
#include "music/boxgenerator.h"

#include <gtest/gtest.h>

namespace {

const InstrumentTuning kGuitar{0, "Guitar", InstrumentType::Guitar, {40, 45, 50, 55, 59, 64}, 15,
                               4, 2};
// A keyboard is one string tuned to A0, MIDI 21, whose frets are the keys: fret 87 is 108, or C8.
const InstrumentTuning kPiano88{2, "Piano", InstrumentType::Keyboard, {21}, 87, 13, 12};

// The low and high names are the outer scale notes, which need not lie on the outer frets: the C
// major box from fret 2 starts with G2, at fret 3.
struct Expected
{
    int first, last;
    const char* low;
    const char* high;
};

void expectBoxes(const std::vector<GeneratedBox>& boxes, const std::vector<Expected>& expected,
                 const char* label)
{
    ASSERT_EQ(boxes.size(), expected.size() + 1) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GeneratedBox& b = boxes[i + 1];
        EXPECT_EQ(b.firstFret, expected[i].first) << label << " box " << i;
        EXPECT_EQ(b.lastFret, expected[i].last) << label << " box " << i;
        EXPECT_EQ(FretboardBoxGenerator::noteName(b.lowNote, 0), expected[i].low)
            << label << " box " << i;
        EXPECT_EQ(FretboardBoxGenerator::noteName(b.highNote, 0), expected[i].high)
            << label << " box " << i;
    }
}

} // namespace

TEST(BoxGenerator, StandardGuitarInCMajorWorkedByHand)
{
    // Root frets 1, 3, 5, 8, 10, 13, 15; seven notes, so windows of 5 starting a fret lower:
    // 0, 2, 4, 7, 9, 12, 14, and 14-15 lies inside 12-16 cut at the neck's end.
    const auto boxes = FretboardBoxGenerator::generateBoxes(0, music::ScaleType::Major, kGuitar);
    EXPECT_EQ(boxes.front(), (GeneratedBox{0, 15, 40, 79, "Entire Range (E2-G5)"}));
    // The box from 7 ends at 10 rather than 11, because fret 11 holds no note of C major on any
    // string.
    expectBoxes(boxes,
                {{0, 4, "E2", "G4"},
                 {2, 6, "G2", "A4"},
                 {4, 8, "A2", "C5"},
                 {7, 10, "B2", "D5"},
                 {9, 13, "D3", "F5"},
                 {12, 15, "E3", "G5"}},
                "C major");
    EXPECT_EQ(boxes[1].name, "Box @ fret 0 (E2-G4)");
}

TEST(BoxGenerator, FiveNoteScalesAndOtherKeysWorkedByHand)
{
    // A minor pentatonic (root A, five notes: width 4, windows start on the root frets 0, 2,
    // 5, 7, 10, 12, 14... spaced at least 2 apart).
    const auto pentatonic =
        FretboardBoxGenerator::generateBoxes(0, music::ScaleType::MinorPentatonic, kGuitar);
    ASSERT_GE(pentatonic.size(), 2u);
    EXPECT_EQ(pentatonic[1].firstFret, 0);
    // The first box is the whole neck, so the order is checked among the ones after it.
    for (std::size_t i = 2; i < pentatonic.size(); ++i)
        EXPECT_GT(pentatonic[i].firstFret, pentatonic[i - 1].firstFret) << "ascending";

    // G major (one sharp): root G at frets 3 (low E), 10 (A), 5 (D), 0 and 12 (G), 8 (B), 3 and 15
    // (high E).
    const auto gMajor = FretboardBoxGenerator::generateBoxes(1, music::ScaleType::Major, kGuitar);
    ASSERT_GE(gMajor.size(), 2u);
    EXPECT_EQ(gMajor.front().name, "Entire Range (E2-G5)");
    EXPECT_EQ(gMajor[1].firstFret, 0) << "the open G starts the first window";
}

TEST(BoxGenerator, KeyboardsGetOctaveWindowsAndAnInstrumentWithoutStringsNone)
{
    const auto boxes = FretboardBoxGenerator::generateBoxes(0, music::ScaleType::Major, kPiano88);
    std::vector<int> starts;
    for (std::size_t i = 1; i < boxes.size(); ++i)
        starts.push_back(boxes[i].firstFret);
    // Starts lie 12 keys apart from C1, which is 21 + 3 = 24; the last one, 75, spans 96 to 108.
    EXPECT_EQ(starts, (std::vector<int>{3, 15, 27, 39, 51, 63, 75})) << "C1 to C2 up to C7 to C8";
    EXPECT_EQ(FretboardBoxGenerator::noteName(boxes.back().highNote, 0), "C8");

    InstrumentTuning none = kGuitar;
    none.strings.clear();
    // Without strings even the entire-range box is missing.
    EXPECT_TRUE(FretboardBoxGenerator::generateBoxes(0, music::ScaleType::Major, none).empty());
    EXPECT_EQ(FretboardBoxGenerator::windowScore(
                  3, 0, music::scaleIntervals(music::ScaleType::Major), kGuitar),
              75)
        << "frets 3-6 hold all seven notes and the root";
    EXPECT_EQ(FretboardBoxGenerator::windowScore(
                  16, 0, music::scaleIntervals(music::ScaleType::Major), kGuitar),
              -1)
        << "past the neck";
}
