/*
 * Checks how chords are built on the notes of a scale, named by letter and Roman numeral, and
 * sounded by a split keyboard. chordLists supplies the chords, and chordName turns one into text
 * using the key signature in fifths; splitchords does both for a single pressed key. HeldChords
 * takes the notes of pressed keys and reports which ones to stop on release, so it carries state
 * from call to call.
 */
#include "music/chord.h"
#include "music/splitchords.h"

#include <gtest/gtest.h>

#include <algorithm>

using music::Chord;
using music::ScaleType;
using Notes = std::vector<std::int64_t>;

namespace {

std::vector<Notes> notesOf(const std::vector<Chord>& chords)
{
    std::vector<Notes> all;
    for (const Chord& c : chords)
        all.push_back(c.notes);
    return all;
}

// Matches the notes exactly, order included. The pointer leads into the vector passed in, so that
// vector must outlive it.
const Chord* find(const std::vector<Chord>& chords, const Notes& notes)
{
    const auto at = std::find_if(chords.begin(), chords.end(),
                                 [&](const Chord& c) { return c.notes == notes; });
    return at == chords.end() ? nullptr : &*at;
}

} // namespace

TEST(Chords, TheChordsOfARangeAreThoseWhollyInsideItWhenThereAreAny)
{
    // The inside list wants the whole chord within 60 to 72, so F with 65, 69, 72 is its last.
    // bassInside looks at the lowest note alone, which also admits the chords on G, A, B and the
    // upper C.
    const auto lists = music::chordLists(ScaleType::Major, 0, 60, 72, {3}, false, false);
    EXPECT_EQ(notesOf(lists.inside),
              (std::vector<Notes>{{60, 64, 67}, {62, 65, 69}, {64, 67, 71}, {65, 69, 72}}));
    ASSERT_EQ(lists.bassInside.size(), 8u) << "chords on G4 to C5 reach above the range";
    EXPECT_EQ(lists.bassInside.back().notes, (Notes{72, 76, 79}));

    const auto inverted = music::chordLists(ScaleType::Major, 0, 60, 72, {3}, true, false).inside;
    const Chord* iii = find(inverted, {64, 67, 71});
    const Chord* cOverE = find(inverted, {64, 67, 72});
    ASSERT_TRUE(iii && cOverE);
    EXPECT_EQ(music::chordName(*iii, 0), "Em (iii)");
    EXPECT_EQ(music::chordName(*cOverE, 0), "C/E (I, 1st inversion)");
    // Notes below the root go up an octave: 64 and 67 become 76 and 79, above the C at 72.
    EXPECT_EQ(music::rootPosition(*cOverE), (Notes{72, 76, 79}));
}

TEST(Chords, NamesFollowTheQualityOfEachChord)
{
    struct Case
    {
        ScaleType scale;
        int key;
        std::vector<int> sizes;
        bool majorDominant;
        int bass;
        const char* name;
    };
    // NaturalMinor with key 0 is A minor. The major-dominant flag raises the third of the chord on
    // E from G to G#, giving E (V) in place of Em (v), but leaves the chord on G alone.
    const Case cases[] = {
        {ScaleType::NaturalMinor, 0, {3}, true, 64, "E (V)"},
        {ScaleType::NaturalMinor, 0, {4}, true, 64, "E7 (V7)"},
        {ScaleType::NaturalMinor, 0, {3}, false, 64, "Em (v)"},
        {ScaleType::NaturalMinor, 0, {4}, false, 64, "Em7 (v7)"},
        {ScaleType::NaturalMinor, 0, {3}, true, 67, "G (VII)"},
        {ScaleType::NaturalMinor, 0, {3}, false, 67, "G (VII)"},
        {ScaleType::HarmonicMinor, 0, {3}, false, 60, "C+ (III+)"},
        {ScaleType::HarmonicMinor, 0, {3}, false, 68, "G#° (vii°)"},
        {ScaleType::Major, 0, {4}, false, 60, "Cmaj7 (Imaj7)"},
        {ScaleType::Major, 0, {4}, false, 62, "Dm7 (ii7)"},
        {ScaleType::Major, 0, {4}, false, 67, "G7 (V7)"},
        {ScaleType::Major, 0, {4}, false, 71, "Bm7♭5 (viiø7)"},
        {ScaleType::HarmonicMinor, 0, {4}, false, 68, "G#°7 (vii°7)"},
        {ScaleType::HarmonicMinor, 0, {4}, false, 57, "AmMaj7 (i(maj7))"},
        {ScaleType::HarmonicMinor, 0, {4}, false, 60, "C+maj7 (III+maj7)"},
        {ScaleType::Major, -1, {3}, false, 70, "Bb (IV)"},
    };
    for (const Case& c : cases) {
        // Inversions are off, so the lowest note is the root and is enough to find the chord.
        const auto chords =
            music::chordLists(c.scale, c.key, 48, 84, c.sizes, false, c.majorDominant).inside;
        const auto at = std::find_if(chords.begin(), chords.end(),
                                     [&](const Chord& ch) { return ch.notes.front() == c.bass; });
        ASSERT_NE(at, chords.end()) << c.name;
        EXPECT_EQ(music::chordName(*at, c.key), c.name);
    }
}

TEST(Chords, PentatonicAndBluesScalesBorrowTheChordsOfTheirMajorOrMinor)
{
    EXPECT_EQ(music::chordScale(ScaleType::MinorPentatonic), ScaleType::NaturalMinor);
    EXPECT_EQ(music::chordScale(ScaleType::MinorBlues), ScaleType::NaturalMinor);
    EXPECT_EQ(music::chordScale(ScaleType::MajorPentatonic), ScaleType::Major);
    EXPECT_EQ(music::chordScale(ScaleType::Chromatic), ScaleType::Major);
    EXPECT_EQ(music::chordScale(ScaleType::Dorian), ScaleType::Dorian);
}

TEST(SplitChords, AKeyBelowTheSplitSoundsItsChordInTheOctaveUnderIt)
{
    const splitchords::Key cMajor{0, false, false};
    // The notes are folded into the octave below the split, 48 to 59. A minor from 57 would need
    // 60 and 64, so these drop to 48 and 52, which makes it a first inversion.
    const auto e = splitchords::chordFor(64, cMajor, false, 60);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (Chord{{52, 55, 59}, 2, 0}));
    const auto a = splitchords::chordFor(69, cMajor, false, 60);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (Chord{{48, 52, 57}, 5, 1}));
    EXPECT_EQ(splitchords::chordName(*a, cMajor), "Am (vi)") << "no slash in the player";
    EXPECT_EQ(splitchords::chordFor(60, cMajor, false, 60)->notes, (Notes{48, 52, 55}));
    EXPECT_EQ(splitchords::chordFor(72, cMajor, false, 60)->notes, (Notes{48, 52, 55}));
    EXPECT_FALSE(splitchords::chordFor(66, cMajor, false, 60)) << "F# is not in C major";

    const splitchords::Key aMinor{0, true, true};
    EXPECT_EQ(splitchords::chordName(*splitchords::chordFor(64, aMinor, true, 60), aMinor),
              "E7 (V7)");
}

TEST(HeldChords, ANoteTwoChordsShareSoundsUntilBothAreReleased)
{
    HeldChords held;
    held.press(60, {48, 52, 55});
    held.press(64, {52, 55, 59});
    // 52 and 55 keep sounding for key 64, so 48 alone is returned.
    EXPECT_EQ(held.release(60), (std::vector<long>{48}));
    EXPECT_EQ(held.release(64), (std::vector<long>{52, 55, 59}));
    EXPECT_TRUE(held.release(64).empty());
    held.press(60, {48, 52, 55});
    held.press(62, {50, 53, 57});
    held.press(64, {52, 55, 59});
    // Nine pressed notes come back as seven, in ascending order, because two chords share 52 and
    // 55.
    EXPECT_EQ(held.releaseAll(), (std::vector<long>{48, 50, 52, 53, 55, 57, 59}));
    EXPECT_TRUE(held.releaseAll().empty());
}
