/*
 * Maps MIDI notes to places on a fretted neck and words them for the player. positionsOf does the
 * basic search; boxFrets uses it to choose a window, and Guide uses it to find a note inside that
 * window. Guide::setBox stores the question's range, key, seed and window, which the later queries
 * read. Guide::where either names a string or ranks the note among its octaves, depending on the
 * flag given at construction.
 */
#include "music/fretboard.h"

#include "music/note.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace fretboard {

namespace {

using music::kOctave;

constexpr std::array<const char*, kOctave> kFlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};
constexpr std::array<const char*, kOctave> kSharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};

// Numbers ending in 11, 12 or 13 take th in spite of their last digit, hence the test on the last
// two.
std::string ordinal(int n)
{
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(n) + suffix;
}

// Not an octave or more away from either end of the range.
bool nearRange(int fret, FretRange range)
{
    // True when no fret an octave away on the same string can also lie in the range. For 0..22,
    // fret 11 passes, while 10 fails because 22 holds the same pitch class.
    return fret - kOctave < range.low && range.high < fret + kOctave;
}

} // namespace

std::string openStringNote(int midi, int keySignature)
{
    const auto pc = static_cast<std::size_t>(music::pitchClassOf(midi));
    return keySignature > 0 ? kSharpNames[pc] : kFlatNames[pc];
}

// Sorting keeps the strings lowest first, which stringName needs to tell low from high.
Neck makeNeck(std::vector<int> strings, int maxFret)
{
    std::sort(strings.begin(), strings.end());
    return Neck{std::move(strings), maxFret};
}

std::vector<Position> positionsOf(const Neck& neck, std::int64_t midi, FretRange range)
{
    std::vector<Position> positions;
    const int low = std::max(range.low, 0);
    const int high = std::min(neck.maxFret, range.high);
    for (std::size_t s = 0; s < neck.strings.size(); ++s) {
        // Kept in 64 bits until the bounds are checked, so the cast below loses nothing. Note 64
        // on an open string of 59 gives fret 5.
        const std::int64_t fret = midi - neck.strings[s];
        if (fret >= low && fret <= high)
            positions.push_back({static_cast<int>(s), static_cast<int>(fret)});
    }
    return positions;
}

std::optional<FretRange> boxFrets(const Neck& neck, const std::vector<std::int64_t>& notes)
{
    if (notes.empty() || neck.maxFret < 0)
        return std::nullopt;
    std::optional<FretRange> best;
    // For each start, a note takes its lowest fret from there up, and the farthest of these sets
    // the span. With strings 40 and 45 and notes 42 and 47, starts 0, 1 and 2 need spans 2, 1 and
    // 0, so the box is 2..2.
    for (int start = 0; start <= neck.maxFret; ++start) {
        int span = 0;
        bool reachable = true;
        for (const std::int64_t note : notes) {
            const auto positions = positionsOf(neck, note, {start, neck.maxFret});
            if (positions.empty()) {
                reachable = false;
                break;
            }
            int lowest = positions.front().fret;
            for (const auto& p : positions)
                lowest = std::min(lowest, p.fret);
            span = std::max(span, lowest - start);
        }
        if (reachable && (!best || span < best->high - best->low))
            best = FretRange{start, start + span};
    }
    if (!best || best->high - best->low > kMaxBoxSpan)
        return std::nullopt;
    return best;
}

std::string stringName(const Neck& neck, int string, int keySignature)
{
    const int open = neck.strings.at(static_cast<std::size_t>(string));
    const int pc = music::pitchClassOf(open);
    std::vector<int> same;
    for (std::size_t s = 0; s < neck.strings.size(); ++s) {
        if (music::pitchClassOf(neck.strings[s]) == pc)
            same.push_back(static_cast<int>(s));
    }
    const std::string note = openStringNote(open, keySignature);
    if (same.size() >= 2) {
        // Strings are sorted, so the first of them is the lowest.
        if (string == same.front())
            return fmt::format("the low {} string", note);
        if (string == same.back())
            return fmt::format("the high {} string", note);
    }
    // Reached by a string whose name is its own, and by the middle ones of three or more that
    // share it.
    return fmt::format("the {} string", note);
}

std::string distanceText(int semitones)
{
    const int n = std::abs(semitones);
    const char* way = semitones > 0 ? "high" : "low";
    static constexpr std::array<const char*, 5> words = {"", "one", "two", "three", "four"};
    // Must come before the octave test, which zero would also pass.
    if (n == 0)
        return {};
    if (n == 1)
        return fmt::format("one fret too {}", way);
    if (n <= 4)
        return fmt::format("{} frets too {}", words[static_cast<std::size_t>(n)], way);
    if (n == kOctave)
        return fmt::format("an octave too {}", way);
    if (n % kOctave == 0)
        return fmt::format("{} octaves too {}", n / kOctave, way);
    return {};
}

Guide::Guide(Neck neck, bool namesStrings) : board(std::move(neck)), named(namesStrings) {}

void Guide::setBox(int low, int high, const std::vector<std::int64_t>& notes, int key,
                   std::uint32_t questionSeed)
{
    lowNote = low;
    highNote = high;
    keySignature = key;
    seed = questionSeed;
    // Qualified because the member boxFrets hides the free function. When no window is found box
    // is empty, and fretsFor falls back to the whole neck.
    box = fretboard::boxFrets(board, notes);
}

FretRange Guide::fretsFor(std::int64_t midi) const
{
    if (box && !positionsOf(board, midi, *box).empty())
        return *box;
    return {0, board.maxFret};
}

std::vector<Position> Guide::positionsInBox(std::int64_t midi) const
{
    return positionsOf(board, midi, fretsFor(midi));
}

std::optional<Position> Guide::namedPosition(std::int64_t midi) const
{
    if (!named)
        return std::nullopt;
    const auto all = positionsInBox(midi);
    if (all.empty())
        return std::nullopt;
    const FretRange range = fretsFor(midi);
    std::vector<Position> kept;
    // Prefers places with no octave twin on the same string, so that the string's name alone is
    // enough; if none is left, all stay in.
    for (const auto& p : all) {
        if (nearRange(p.fret, range))
            kept.push_back(p);
    }
    if (kept.empty())
        kept = all;
    // The same note in the same question always gets the same place; questions spread it.
    std::uint32_t h = static_cast<std::uint32_t>(midi) * 2654435761u ^ seed;
    // Folds the high bits into the low ones, so that both affect the remainder. The fallback above
    // means kept is not empty here.
    h ^= h >> 16;
    return kept[h % kept.size()];
}

std::string Guide::where(std::int64_t midi) const
{
    if (named) {
        const auto p = namedPosition(midi);
        if (!p)
            return {};
        const std::string string = stringName(board, p->string, keySignature);
        const FretRange range = fretsFor(midi);
        if (nearRange(p->fret, range))
            return fmt::format(" on {}", string);
        // The string holds the pitch class twice, so the octave is told too: with frets 0..22,
        // fret 12 is the higher one and fret 10 the lower.
        return fmt::format(" on {} ({} one)", string,
                           range.high < p->fret + kOctave ? "the higher" : "the lower");
    }
    if (midi < lowNote || midi > highNote)
        return {};
    int count = 0, below = 0;
    // Counts the octaves of the note in the range and those below it: for 52 in 40..64 that is 3
    // and 1, so it is the middle one.
    for (int n = lowNote; n <= highNote; ++n) {
        if (music::pitchClassOf(n) == music::pitchClassOf(static_cast<long>(midi))) {
            ++count;
            if (n < midi)
                ++below;
        }
    }
    std::string word;
    if (count <= 1)
        return {};
    // With four octaves the places run lowest, 2nd lowest, 2nd highest, highest; only an odd count
    // has a middle.
    if (count == 2)
        word = below == 1 ? "higher" : "lower";
    else if (below == 0)
        word = "lowest";
    else if (below == count - 1)
        word = "highest";
    else if (count % 2 == 1 && below == count / 2)
        word = "middle";
    else if (below < count / 2)
        word = ordinal(below + 1) + " lowest";
    else
        word = ordinal(count - below) + " highest";
    return fmt::format(" (the {} of the {} in your box)", word, count);
}

} // namespace fretboard
