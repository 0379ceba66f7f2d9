/*
 * Works out the tonic, names, degrees and notes of a scale from a key signature, using tables
 * indexed by the numeric value of ScaleType. A signature stands for its parent major key, and the
 * scale's tonic sits a fixed offset above that key's tonic. Membership is then a matter of
 * reducing a note to semitones above the tonic and searching the interval table. The random pick
 * filters such a list of notes and draws from the calling thread's engine, the only mutable state
 * here.
 */
#include "music/scale.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace music {
namespace {

struct ScaleInfo
{
    std::string_view name;
    std::string_view shortName;
    // Semitones from the parent major's tonic up to this scale's: with no sharps or flats, 9 puts
    // the minor scales on A and 2 puts Dorian on D.
    int tonicOffset;
};

// Rows are looked up by ScaleType value, so their order must follow the enum. One row too few
// would still compile and leave an empty name at the end.
constexpr std::array<ScaleInfo, kScaleTypeCount> kScales = {{
    {"Chromatic (any note)", "Chromatic", 0},
    {"Minor Pentatonic", "Minor Pentatonic", 9},
    {"Major Pentatonic", "Major Pentatonic", 0},
    {"Minor Blues", "Minor Blues", 9},
    {"Major Blues", "Major Blues", 0},
    {"Major (Ionian)", "Major", 0},
    {"Natural Minor (Aeolian)", "Natural Minor", 9},
    {"Harmonic Minor", "Harmonic Minor", 9},
    {"Melodic Minor", "Melodic Minor", 9},
    {"Dorian", "Dorian", 2},
    {"Phrygian", "Phrygian", 4},
    {"Lydian", "Lydian", 5},
    {"Mixolydian", "Mixolydian", 7},
    {"Locrian", "Locrian", 11},
    {"Jazz Minor", "Jazz Minor", 9},
}};

// Indexed by semitones above the tonic. Altered steps are flats throughout, so 6 is ♭5 here
// although Lydian names it ♯4.
constexpr std::array<std::string_view, 12> kChromaticDegrees = {
    "1", "\u266D2", "2", "\u266D3", "3", "4", "\u266D5", "5", "\u266D6", "6", "\u266D7", "7"};

bool inRange(ScaleType scale)
{
    const int value = static_cast<int>(scale);
    return value >= 0 && value < kScaleTypeCount;
}

int checkedIndex(ScaleType scale)
{
    // Stops an unknown scale before it can index past a table; the name functions fall back to the
    // Chromatic row instead.
    if (!inRange(scale))
        throw std::invalid_argument("Unhandled ScaleType");
    return static_cast<int>(scale);
}

std::mt19937& generator()
{
    // One engine per thread, so draws need no lock and seeding one thread leaves the others'
    // sequences alone.
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

std::string scaleTypeToString(ScaleType scale)
{
    return std::string(inRange(scale) ? kScales[static_cast<int>(scale)].name : kScales[0].name);
}

std::string scaleShortName(ScaleType scale)
{
    return std::string(inRange(scale) ? kScales[static_cast<int>(scale)].shortName
                                      : kScales[0].shortName);
}

ScaleType stringToScaleType(std::string_view text)
{
    for (int i = 0; i < kScaleTypeCount; ++i) {
        if (kScales[i].name == text)
            return static_cast<ScaleType>(i);
    }
    return ScaleType::Chromatic;
}

const std::vector<int>& scaleIntervals(ScaleType scale)
{
    // Function-local statics: built once, thread-safely, on first use.
    static const std::vector<int> chromatic = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    static const std::vector<int> minorPentatonic = {0, 3, 5, 7, 10};
    static const std::vector<int> majorPentatonic = {0, 2, 4, 7, 9};
    static const std::vector<int> minorBlues = {0, 3, 5, 6, 7, 10};
    static const std::vector<int> majorBlues = {0, 2, 3, 4, 7, 9};
    static const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    static const std::vector<int> naturalMinor = {0, 2, 3, 5, 7, 8, 10};
    static const std::vector<int> harmonicMinor = {0, 2, 3, 5, 7, 8, 11};
    static const std::vector<int> melodicMinor = {0, 2, 3, 5, 7, 9, 11};
    static const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
    static const std::vector<int> phrygian = {0, 1, 3, 5, 7, 8, 10};
    static const std::vector<int> lydian = {0, 2, 4, 6, 7, 9, 11};
    static const std::vector<int> mixolydian = {0, 2, 4, 5, 7, 9, 10};
    static const std::vector<int> locrian = {0, 1, 3, 5, 6, 8, 10};
    // In ScaleType order, like kScales; the last slot, jazz minor, shares the melodic minor table.
    static const std::array<const std::vector<int>*, kScaleTypeCount> tables = {
        &chromatic, &minorPentatonic, &majorPentatonic, &minorBlues,   &majorBlues,
        &major,     &naturalMinor,    &harmonicMinor,   &melodicMinor, &dorian,
        &phrygian,  &lydian,          &mixolydian,      &locrian,      &melodicMinor,
    };
    return *tables[checkedIndex(scale)];
}

int tonicOffsetFromParentMajor(ScaleType scale)
{
    return kScales[checkedIndex(scale)].tonicOffset;
}

int keySignatureToRootPitchClass(int keySignature, ScaleType scale)
{
    // Each sharp moves the parent tonic up a fifth, 7 semitones, and each flat moves it down one.
    // Natural minor with one flat: 9 - 7 = 2, which is D.
    return pitchClassOf(tonicOffsetFromParentMajor(scale) + 7L * keySignature);
}

int keySignatureForTonic(int tonicPitchClass, ScaleType scale, int preferredSign)
{
    const int tonic = pitchClassOf(tonicPitchClass);
    int best = 0;
    bool found = false;
    // Any twelve signatures in a row cover every pitch class, so these fifteen always hold a
    // match, and those 12 apart share a tonic. For major and tonic 1 both -5 and 7 match, and -5
    // wins with fewer accidentals.
    for (int k = -7; k <= 7; ++k) {
        if (keySignatureToRootPitchClass(k, scale) != tonic)
            continue;
        const bool fewer = !found || std::abs(k) < std::abs(best);
        // k rises, so of the tied pair -6 is met first and stands unless sharps are preferred; a
        // preferredSign of 0 counts as sharps.
        const bool tieWon = found && std::abs(k) == std::abs(best) && preferredSign >= 0;
        if (fewer || tieWon)
            best = k;
        found = true;
    }
    return best;
}

std::string keySignatureName(int keySignature)
{
    if (keySignature == 0)
        return "no sharps or flats";
    const int count = std::abs(keySignature);
    return fmt::format("{} {}{}", count, keySignature > 0 ? "sharp" : "flat",
                       count == 1 ? "" : "s");
}

std::string keyFromScale(ScaleType scale, int keySignature)
{
    return pitchClassName(keySignatureToRootPitchClass(keySignature, scale), keySignature);
}

ScaleType descendingForm(ScaleType scale)
{
    return scale == ScaleType::MelodicMinor ? ScaleType::NaturalMinor : scale;
}

std::string degreeName(ScaleType scale, int semitonesAboveTonic)
{
    const int s = pitchClassOf(semitonesAboveTonic);
    const auto& intervals = scaleIntervals(scale);
    const auto& major = scaleIntervals(ScaleType::Major);
    // Only a seven-note scale lines up with major position by position. Harmonic minor at 8
    // semitones: index 5, where major has 9, so the difference is -1 and the name ♭6. A step
    // outside the scale falls through to the chromatic names.
    if (intervals.size() == major.size()) {
        const auto at = std::find(intervals.begin(), intervals.end(), s);
        if (at != intervals.end()) {
            const auto i = static_cast<std::size_t>(at - intervals.begin());
            const int difference = s - major[i];
            std::string name;
            for (int n = 0; n < std::abs(difference); ++n)
                name += difference < 0 ? "\u266D" : "\u266F";
            return name + std::to_string(i + 1);
        }
    }
    return std::string(kChromaticDegrees[static_cast<std::size_t>(s)]);
}

std::vector<std::int64_t> scaleNotesInRange(ScaleType scale, int keySignature, long lowMidi,
                                            long highMidi)
{
    const int root = keySignatureToRootPitchClass(keySignature, scale);
    const auto& intervals = scaleIntervals(scale);
    std::vector<std::int64_t> notes;
    for (long m = lowMidi; m <= highMidi; ++m) {
        // The difference can be negative, hence the second reduction: MIDI 60 against root 9 gives
        // -9, which becomes 3, the minor third above A.
        const int degree = pitchClassOf(pitchClassOf(m) - root);
        if (std::find(intervals.begin(), intervals.end(), degree) != intervals.end())
            notes.push_back(m);
    }
    return notes;
}

Note randomNoteInScale(ScaleType scale, int keySignature, long lowMidi, long highMidi,
                       const std::vector<std::int64_t>& avoid)
{
    const std::vector<std::int64_t> all = scaleNotesInRange(scale, keySignature, lowMidi, highMidi);
    if (all.empty())
        throw std::runtime_error("No notes in range for this scale/key");
    std::vector<std::int64_t> candidates;
    std::copy_if(all.begin(), all.end(), std::back_inserter(candidates), [&](std::int64_t m) {
        return std::find(avoid.begin(), avoid.end(), m) == avoid.end();
    });
    // A tiny range can be used up by the recent notes; a repeat beats no question.
    if (candidates.empty())
        candidates = all;
    // At least one candidate exists here, as randomIndex requires: an empty range has thrown and
    // an emptied list was refilled.
    const auto index = randomIndex(static_cast<std::uint32_t>(candidates.size()));
    return noteFromMidi(static_cast<long>(candidates[index]), keySignature);
}

void seedRandom(std::uint32_t seed)
{
    generator().seed(seed);
}

std::uint32_t randomIndex(std::uint32_t count)
{
    // Both bounds are inclusive, so count must be at least 1; for 0 the subtraction would wrap to
    // the largest 32-bit value.
    std::uniform_int_distribution<std::uint32_t> pick(0, count - 1);
    return pick(generator());
}

} // namespace music
