/*
 * Checks the scale tables and what is computed from them: tonics, key signatures, degree names,
 * note lists and random practice notes. A key signature names a parent major key, and a scale's
 * offset from that major's tonic leads to its own tonic; the intervals counted from there give the
 * notes. Random notes are drawn from the same kind of list, using a generator whose state outlives
 * a call. Tests that depend on the course of the draws therefore seed it first.
 */
#include "music/scale.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace music;

namespace {

// Lets the tables use plain numbers, and lets the tests pass values that name no scale, such as 15
// or -1.
ScaleType scale(int value)
{
    return static_cast<ScaleType>(value);
}

} // namespace

TEST(Scale, NamesAndIntervalsOfEveryScale)
{
    struct Row
    {
        int value;
        const char* name;
        const char* shortName;
        // Semitones above the tonic, ascending from 0; the octave, 12, is left out.
        std::vector<int> intervals;
        // Semitones from the parent major's tonic up to this scale's tonic: 9 for the minor
        // scales, since A lies nine above C, and 2 for Dorian, since D lies two above C.
        int tonicOffset;
    };
    const Row rows[] = {
        {0, "Chromatic (any note)", "Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
        {1, "Minor Pentatonic", "Minor Pentatonic", {0, 3, 5, 7, 10}, 9},
        {2, "Major Pentatonic", "Major Pentatonic", {0, 2, 4, 7, 9}, 0},
        {3, "Minor Blues", "Minor Blues", {0, 3, 5, 6, 7, 10}, 9},
        {4, "Major Blues", "Major Blues", {0, 2, 3, 4, 7, 9}, 0},
        {5, "Major (Ionian)", "Major", {0, 2, 4, 5, 7, 9, 11}, 0},
        {6, "Natural Minor (Aeolian)", "Natural Minor", {0, 2, 3, 5, 7, 8, 10}, 9},
        {7, "Harmonic Minor", "Harmonic Minor", {0, 2, 3, 5, 7, 8, 11}, 9},
        {8, "Melodic Minor", "Melodic Minor", {0, 2, 3, 5, 7, 9, 11}, 9},
        {9, "Dorian", "Dorian", {0, 2, 3, 5, 7, 9, 10}, 2},
        {10, "Phrygian", "Phrygian", {0, 1, 3, 5, 7, 8, 10}, 4},
        {11, "Lydian", "Lydian", {0, 2, 4, 6, 7, 9, 11}, 5},
        {12, "Mixolydian", "Mixolydian", {0, 2, 4, 5, 7, 9, 10}, 7},
        {13, "Locrian", "Locrian", {0, 1, 3, 5, 6, 8, 10}, 11},
        {14, "Jazz Minor", "Jazz Minor", {0, 2, 3, 5, 7, 9, 11}, 9},
    };
    for (const auto& row : rows) {
        const ScaleType s = scale(row.value);
        EXPECT_EQ(scaleTypeToString(s), row.name);
        EXPECT_EQ(scaleShortName(s), row.shortName);
        EXPECT_EQ(scaleIntervals(s), row.intervals) << row.name;
        EXPECT_EQ(tonicOffsetFromParentMajor(s), row.tonicOffset) << row.name;
        // Reading back works for the display name, not the short one: "Major (Ionian)" is
        // recognised, while "Major" falls back to Chromatic in the next test.
        EXPECT_EQ(stringToScaleType(row.name), s) << "display names read back";
    }
    // Melodic and jazz minor share one table rather than two equal copies.
    EXPECT_EQ(&scaleIntervals(ScaleType::MelodicMinor), &scaleIntervals(ScaleType::JazzMinor));
}

// Texts and numbers fail differently. Naming an unknown scale, or reading an unknown text, falls
// back to Chromatic, while asking for its intervals or tonic throws, so a wrong value cannot
// quietly produce notes.
TEST(Scale, UnknownValuesAndTexts)
{
    EXPECT_EQ(scaleTypeToString(scale(15)), "Chromatic (any note)");
    EXPECT_EQ(scaleTypeToString(scale(-1)), "Chromatic (any note)");
    EXPECT_THROW(scaleIntervals(scale(15)), std::invalid_argument);
    EXPECT_THROW(tonicOffsetFromParentMajor(scale(99)), std::invalid_argument);
    EXPECT_THROW(keySignatureToRootPitchClass(0, scale(15)), std::invalid_argument);

    // Matching is exact: another case, a trailing space or an empty text counts as unknown.
    EXPECT_EQ(stringToScaleType("Dorian"), ScaleType::Dorian);
    EXPECT_EQ(stringToScaleType("dorian"), ScaleType::Chromatic);
    EXPECT_EQ(stringToScaleType("Major"), ScaleType::Chromatic);
    EXPECT_EQ(stringToScaleType("Dorian "), ScaleType::Chromatic);
    EXPECT_EQ(stringToScaleType(""), ScaleType::Chromatic);
}

TEST(Scale, TonicOfAKeyAndScale)
{
    // The major tonic is the key signature times 7, modulo 12, and the scale's offset is added.
    // Three sharps give 21 mod 12 = 9 (A), and for natural minor 9 + 9 = 18, which wraps to 6
    // (F#). Two flats give -14, which wraps to 10 (Bb), and Dorian's 2 brings that round to 0.
    EXPECT_EQ(keySignatureToRootPitchClass(0, scale(6)), 9);   // A minor
    EXPECT_EQ(keySignatureToRootPitchClass(3, scale(6)), 6);   // F# minor
    EXPECT_EQ(keySignatureToRootPitchClass(-2, scale(9)), 0);  // C Dorian
    EXPECT_EQ(keySignatureToRootPitchClass(-7, scale(5)), 11); // Cb major
    EXPECT_EQ(keySignatureToRootPitchClass(-1, scale(9)), 7);  // G Dorian
    EXPECT_EQ(keySignatureToRootPitchClass(-1, scale(6)), 2);  // D minor
}

TEST(Scale, KeySignatureForATonicPrefersFewestAccidentals)
{
    // The last argument only breaks ties. Pitch class 6 is the major tonic of both six sharps and
    // six flats, so the sign decides, and 0 takes the sharps. Pitch class 1 could have seven
    // sharps or five flats, and the fewer win even though sharps are asked for.
    EXPECT_EQ(keySignatureForTonic(6, scale(5), 1), 6);   // F# major
    EXPECT_EQ(keySignatureForTonic(6, scale(5), -1), -6); // Gb major
    EXPECT_EQ(keySignatureForTonic(6, scale(5), 0), 6);
    EXPECT_EQ(keySignatureForTonic(1, scale(5), 1), -5); // Db, not C# with seven sharps
    EXPECT_EQ(keySignatureForTonic(2, scale(9), 0), 0);  // D Dorian
    EXPECT_EQ(keySignatureForTonic(9, scale(6), 1), 0);  // A minor
    EXPECT_EQ(keySignatureForTonic(-3, scale(5), 1), 3); // -3 is pitch class 9: A major

    // Every tonic of every scale finds a key whose tonic it is.
    for (int s = 0; s < kScaleTypeCount; ++s) {
        for (int tonic = 0; tonic < 12; ++tonic) {
            // Each added sharp moves the tonic by seven semitones, and as 7 and 12 share no
            // factor, twelve such moves reach all twelve pitch classes. A key with at most six
            // accidentals therefore exists for each tonic.
            const int k = keySignatureForTonic(tonic, scale(s), 1);
            EXPECT_EQ(keySignatureToRootPitchClass(k, scale(s)), tonic) << s << " " << tonic;
        }
    }
}

TEST(Scale, NamesOfKeys)
{
    EXPECT_EQ(keySignatureName(-1), "1 flat");
    EXPECT_EQ(keySignatureName(0), "no sharps or flats");
    EXPECT_EQ(keySignatureName(7), "7 sharps");
    EXPECT_EQ(keySignatureName(-3), "3 flats");
    EXPECT_EQ(keySignatureName(1), "1 sharp");

    // The tonic is spelled in the key it comes from: pitch class 6 is F# under three sharps and Gb
    // under six flats.
    EXPECT_EQ(keyFromScale(scale(6), 3), "F#");
    EXPECT_EQ(keyFromScale(scale(5), -6), "Gb");
    EXPECT_EQ(keyFromScale(scale(5), 7), "C#");
    EXPECT_EQ(keyFromScale(scale(5), -7), "Cb");
    EXPECT_EQ(keyFromScale(scale(9), -1), "G");
}

TEST(Scale, DescendingForms)
{
    // Melodic and jazz minor have equal intervals but descend differently, so the choice must rest
    // on the scale type and not on its notes.
    EXPECT_EQ(descendingForm(ScaleType::MelodicMinor), ScaleType::NaturalMinor);
    EXPECT_EQ(descendingForm(ScaleType::JazzMinor), ScaleType::JazzMinor);
    EXPECT_EQ(descendingForm(ScaleType::Dorian), ScaleType::Dorian);
}

TEST(Scale, DegreeNames)
{
    struct Case
    {
        int scale;
        // Counted from the tonic and wrapped into one octave, so -1 is read as 11 and 12 as 0.
        int semitones;
        const char* expected;
    };
    // In a seven-note scale the number is the note's place in the scale, and the sign compares it
    // with the major scale. Six semitones are Lydian's fourth note, one above the major 5, so ♯4;
    // in Locrian they are the fifth note, one below 7, so ♭5. Scales of another size, and notes
    // outside the scale, take fixed chromatic names.
    const Case cases[] = {
        {9, 3, "\u266D3"},  // Dorian's third
        {11, 6, "\u266F4"}, // Lydian's fourth
        {7, 11, "7"},       // harmonic minor's leading note
        {1, 3, "\u266D3"},  // pentatonic: chromatic names
        {5, 6, "\u266D5"},  // not in the scale
        {13, 6, "\u266D5"}, // Locrian's fifth degree
        {5, -1, "7"},       {5, 12, "1"}, {10, 1, "\u266D2"}, {0, 4, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(degreeName(scale(c.scale), c.semitones), c.expected)
            << c.scale << " " << c.semitones;
}

TEST(Scale, NotesOfAScaleInARange)
{
    using Notes = std::vector<std::int64_t>;
    // Both ends are included, and the list need not begin on the tonic. A range that misses the
    // scale, like 61 alone in C major, or one that runs backwards gives an empty list and no
    // error.
    EXPECT_EQ(scaleNotesInRange(scale(5), 0, 60, 72), (Notes{60, 62, 64, 65, 67, 69, 71, 72}));
    EXPECT_EQ(scaleNotesInRange(scale(5), 0, 61, 61), Notes{});
    EXPECT_EQ(scaleNotesInRange(scale(5), 0, 72, 60), Notes{});
    EXPECT_EQ(scaleNotesInRange(scale(1), 0, 57, 69),
              (Notes{57, 60, 62, 64, 67, 69})); // A minor pent.
    // Three sharps in natural minor put the tonic on F#, here 66, and adding 0, 2, 3, 5, 7, 8, 10
    // and 12 gives the list.
    EXPECT_EQ(scaleNotesInRange(scale(6), 3, 66, 78), (Notes{66, 68, 69, 71, 73, 74, 76, 78}));
    EXPECT_EQ(scaleNotesInRange(scale(0), 0, 40, 43), (Notes{40, 41, 42, 43}));
}

TEST(Scale, RandomNoteStaysInTheScaleAndAvoidsRecentNotes)
{
    seedRandom(1234);
    const std::vector<std::int64_t> avoid = {60, 64};
    std::set<std::int64_t> seen;
    // With 60 and 64 avoided, six of the eight notes remain. 300 draws make it practically certain
    // that each turns up, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 300; ++i) {
        const Note n = randomNoteInScale(scale(5), 0, 60, 72, avoid);
        // The whole note is compared, so a drawn note carries the exact frequency, zero cents and
        // the spelling of the key.
        EXPECT_EQ(n, noteFromMidi(static_cast<long>(n.midi), 0));
        seen.insert(n.midi);
    }
    // 72 is still drawn although 60 is avoided: the avoid list holds MIDI numbers, not pitch
    // classes.
    EXPECT_EQ(seen, (std::set<std::int64_t>{62, 65, 67, 69, 71, 72}));
}

TEST(Scale, RandomNoteInATinyRange)
{
    // One scale note: it comes back every time, even when it was just asked.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(randomNoteInScale(scale(5), 0, 61, 62, {}).midi, 62);
        // The avoid list is a wish and not a rule. When it would leave nothing to draw, it gives
        // way; only a range without a scale note throws.
        EXPECT_EQ(randomNoteInScale(scale(5), 0, 61, 62, {62}).midi, 62);
    }
    EXPECT_EQ(randomNoteInScale(scale(5), -1, 70, 70, {}).name, "Bb");
    EXPECT_THROW(randomNoteInScale(scale(5), 0, 61, 61, {}), std::runtime_error);
    EXPECT_THROW(randomNoteInScale(scale(5), 0, 70, 60, {}), std::runtime_error);
}

TEST(Scale, SeededRunsRepeat)
{
    // Uses the chromatic scale over 41 notes, so that two equal runs of twenty can hardly come
    // about by chance.
    auto draw = [] {
        std::vector<std::int64_t> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(randomNoteInScale(scale(0), 0, 40, 80, {}).midi);
        return out;
    };
    seedRandom(42);
    const auto first = draw();
    // Seeding again has to come after the first run, since those draws have moved the generator
    // on.
    seedRandom(42);
    EXPECT_EQ(draw(), first);
}
