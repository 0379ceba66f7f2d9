/*
 * Builds chords by walking the notes of a scale, then names them from the intervals they contain.
 * buildLists stacks shapes of scale steps on each bass note, and chordLists swaps in the harmonic
 * minor V where asked. The naming functions first undo the inversion with rootPosition, so
 * qualityOf sees intervals above the root; a chord's inversion must therefore match how its notes
 * are voiced.
 */
#include "music/chord.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace music {

namespace {

// One voicing: in C major, {0, 2, 5} on E gives E, G, C, and rootStep 5 points at the C.
struct Shape
{
    std::vector<int> steps; // scale steps above the bass
    int rootStep = 0;
};

// A shape's index is the inversion it voices.
const std::vector<Shape>& shapesOfSize(int size)
{
    static const std::vector<Shape> triads = {{{0, 2, 4}, 0}, {{0, 2, 5}, 5}, {{0, 3, 5}, 3}};
    static const std::vector<Shape> sevenths = {
        {{0, 2, 4, 6}, 0}, {{0, 2, 4, 5}, 5}, {{0, 2, 3, 5}, 3}, {{0, 1, 3, 5}, 1}};
    return size == 4 ? sevenths : triads;
}

constexpr std::array<const char*, 7> kNumerals = {"I", "II", "III", "IV", "V", "VI", "VII"};
constexpr std::array<const char*, 3> kOrdinals = {"1st", "2nd", "3rd"};

// Tries the sizes and shapes in turn on each bass note, so the lists come out ordered by bass,
// then size, then inversion.
ChordLists buildLists(ScaleType scale, int keySignature, long low, long high,
                      const std::vector<int>& sizes, bool inversions)
{
    // The extra octave supplies the upper notes of chords whose bass is near high; the widest
    // shape reaches six steps, short of the octave in a seven-note scale.
    const auto notes = scaleNotesInRange(scale, keySignature, low, high + 12);
    const int tonic = keySignatureToRootPitchClass(keySignature, scale);
    const auto& intervals = scaleIntervals(scale);
    ChordLists lists;
    for (std::size_t b = 0; b < notes.size() && notes[b] <= high; ++b) {
        for (const int size : sizes) {
            const auto& shapes = shapesOfSize(size);
            const std::size_t shapeCount = inversions ? shapes.size() : 1;
            for (std::size_t s = 0; s < shapeCount; ++s) {
                const Shape& shape = shapes[s];
                if (b + static_cast<std::size_t>(shape.steps.back()) >= notes.size())
                    continue;
                Chord chord;
                for (const int step : shape.steps)
                    chord.notes.push_back(notes[b + static_cast<std::size_t>(step)]);
                // The degree is the root's place among the scale's intervals: for E, G, C in C
                // major the root C is 0 semitones from the tonic, giving degree 0.
                const int rootClass = pitchClassOf(
                    static_cast<long>(notes[b + static_cast<std::size_t>(shape.rootStep)]) - tonic);
                chord.degree = static_cast<int>(
                    std::find(intervals.begin(), intervals.end(), rootClass) - intervals.begin());
                chord.inversion = static_cast<int>(s);
                // The copy has to be made before the move below empties the chord.
                if (chord.notes.back() <= high)
                    lists.inside.push_back(chord);
                lists.bassInside.push_back(std::move(chord));
            }
        }
    }
    return lists;
}

constexpr int kDominant = 4;

// The chords on V taken from harmonic minor, in bass order.
void takeDominantFrom(std::vector<Chord>& chords, const std::vector<Chord>& harmonic)
{
    std::erase_if(chords, [](const Chord& c) { return c.degree == kDominant; });
    for (const Chord& c : harmonic)
        if (c.degree == kDominant)
            chords.push_back(c);
    // The V chords were appended, so they must be sorted back in by bass. Stability keeps the size
    // and inversion order on an equal bass, with V after the other chords there.
    std::stable_sort(chords.begin(), chords.end(), [](const Chord& a, const Chord& b) {
        return a.notes.front() < b.notes.front();
    });
}

std::string lower(std::string text)
{
    // std::tolower needs a value that fits unsigned char, and a plain char may be negative.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The quality's suffixes for the symbol and the numeral, and whether the numeral is lower case.
struct Quality
{
    std::string symbol, numeral;
    bool minor = false;
};

// Takes notes in root position and reads semitones above the root. G, B, D, F gives 4, 7 and 10:
// "7" for both suffixes and an upper-case numeral.
Quality qualityOf(const std::vector<std::int64_t>& r)
{
    const auto third = r[1] - r[0];
    const auto fifth = r[2] - r[0];
    const bool diminished = third == 3 && fifth == 6;
    const bool augmented = fifth == 8 && third != 3;
    if (r.size() == 3) {
        if (diminished)
            return {"°", "°", true};
        if (augmented)
            return {"+", "+", false};
        if (third == 3)
            return {"m", "", true};
        return {"", "", false};
    }
    // Triads have all returned by now, so a fourth note is expected. A seventh other than 11, or 9
    // over a diminished triad, is treated as minor.
    const auto seventh = r[3] - r[0];
    const bool major7 = seventh == 11;
    if (diminished) {
        if (seventh == 9)
            return {"°7", "°7", true};
        if (major7)
            return {"°(maj7)", "°(maj7)", true};
        return {"m7♭5", "ø7", true};
    }
    if (augmented)
        return {major7 ? "+maj7" : "+7", major7 ? "+maj7" : "+7", false};
    if (third == 3)
        return {major7 ? "mMaj7" : "m7", major7 ? "(maj7)" : "7", true};
    return {major7 ? "maj7" : "7", major7 ? "maj7" : "7", false};
}

} // namespace

std::vector<std::int64_t> rootPosition(const Chord& chord)
{
    const std::size_t n = chord.notes.size();
    if (n == 0)
        return {};
    // Index of the root in the voicing: three notes in inversion 1 give 2, so 64, 67, 72 becomes
    // 72, 76, 79. The outer modulo keeps the index in range for an inversion outside 0..n-1.
    const std::size_t k = static_cast<std::size_t>(
        ((static_cast<int>(n) - chord.inversion) % static_cast<int>(n) + static_cast<int>(n)) %
        static_cast<int>(n));
    std::vector<std::int64_t> r(chord.notes.begin() + static_cast<std::ptrdiff_t>(k),
                                chord.notes.end());
    for (std::size_t i = 0; i < k; ++i)
        r.push_back(chord.notes[i] + 12);
    return r;
}

ScaleType chordScale(ScaleType scale)
{
    if (scaleIntervals(scale).size() == 7)
        return scale;
    // Nine semitones is the distance from a major tonic up to that of its relative minor, as from
    // C to A.
    return tonicOffsetFromParentMajor(scale) == 9 ? ScaleType::NaturalMinor : ScaleType::Major;
}

std::vector<int> chordSizes(ChordKind kind)
{
    switch (kind) {
    case ChordKind::Sevenths:
        return {4};
    case ChordKind::TriadsAndSevenths:
        return {3, 4};
    case ChordKind::Triads:
        break;
    }
    return {3};
}

ChordLists chordLists(ScaleType scale, int keySignature, long lowMidi, long highMidi,
                      const std::vector<int>& sizes, bool inversions, bool majorDominant)
{
    ChordLists lists = buildLists(scale, keySignature, lowMidi, highMidi, sizes, inversions);
    // Harmonic minor raises the seventh note, which turns V major: in A minor, E, G, B becomes E,
    // G sharp, B. Both lists are changed so that they keep agreeing.
    if (majorDominant && scale == ScaleType::NaturalMinor) {
        const ChordLists harmonic = buildLists(ScaleType::HarmonicMinor, keySignature, lowMidi,
                                               highMidi, sizes, inversions);
        takeDominantFrom(lists.inside, harmonic.inside);
        takeDominantFrom(lists.bassInside, harmonic.bassInside);
    }
    return lists;
}

std::string chordSymbol(const Chord& chord, int keySignature)
{
    const auto r = rootPosition(chord);
    // qualityOf reads the third and fifth without checking, so shorter chords stop here.
    if (r.size() < 3)
        throw std::invalid_argument("A chord has at least three notes");
    std::string symbol =
        noteFromMidi(static_cast<long>(r[0]), keySignature).name + qualityOf(r).symbol;
    if (chord.inversion != 0)
        symbol += "/" + noteFromMidi(static_cast<long>(chord.notes.front()), keySignature).name;
    return symbol;
}

std::string chordNumeral(const Chord& chord)
{
    const auto r = rootPosition(chord);
    if (r.size() < 3)
        throw std::invalid_argument("A chord has at least three notes");
    const Quality quality = qualityOf(r);
    // Wrapping keeps the index within the seven numerals, even for a negative degree: -1 becomes
    // 6.
    const std::string numeral = kNumerals[static_cast<std::size_t>(((chord.degree % 7) + 7) % 7)];
    return (quality.minor ? lower(numeral) : numeral) + quality.numeral;
}

std::string chordName(const Chord& chord, int keySignature)
{
    const std::string symbol = chordSymbol(chord, keySignature);
    const std::string numeral = chordNumeral(chord);
    if (chord.inversion >= 1 && chord.inversion <= 3)
        return fmt::format("{} ({}, {} inversion)", symbol, numeral,
                           kOrdinals[static_cast<std::size_t>(chord.inversion - 1)]);
    return fmt::format("{} ({})", symbol, numeral);
}

} // namespace music
