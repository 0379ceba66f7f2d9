/*
 * Turns an instrument's open strings into suggested fret windows for a scale. generateBoxes drives
 * the rest: it collects start frets where the root lies, thins out crowded ones by windowScore,
 * drops cut-off windows already covered, and hands the survivors to buildBox, which shrinks each
 * to the scale notes it holds. Pitches are compared as semitones above the root, so octaves do not
 * matter.
 */
#include "music/boxgenerator.h"

#include "music/note.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr int kSevenNotes = 7;

// The second + 12 and % 12 bring a negative remainder into 0..11: midi 2 with root 9 gives -7,
// then 5.
int relative(int midi, int root)
{
    return ((midi - root) % 12 + 12) % 12;
}

// One past the last fret of the window, cut at the end of the neck: with maxFret 22 and width 4,
// start 21 ends at 23, so frets 21 and 22 remain.
int windowEnd(int start, const InstrumentTuning& instrument)
{
    return std::min(instrument.maxFret + 1, start + instrument.windowWidth);
}

} // namespace

std::string FretboardBoxGenerator::noteName(int midi, int key)
{
    return music::noteName(midi, key);
}

int FretboardBoxGenerator::rootPitchClassForKey(int key, music::ScaleType scale)
{
    return music::keySignatureToRootPitchClass(key, scale);
}

bool FretboardBoxGenerator::noteInScale(int midi, int root, const std::vector<int>& intervals)
{
    return std::find(intervals.begin(), intervals.end(), relative(midi, root)) != intervals.end();
}

bool FretboardBoxGenerator::noteIsRoot(int midi, int root)
{
    return relative(midi, root) == 0;
}

// Needs at least one string, since both iterators are dereferenced; generateBoxes returns early
// without any.
GeneratedBox FretboardBoxGenerator::buildEntireRangeBox(int key, const InstrumentTuning& instrument)
{
    const auto [low, high] =
        std::minmax_element(instrument.strings.begin(), instrument.strings.end());
    const int highest = *high + instrument.maxFret;
    return {0, instrument.maxFret, *low, highest,
            fmt::format("Entire Range ({}-{})", noteName(*low, key), noteName(highest, key))};
}

// Counts distinct pitch classes, so the same note an octave up adds nothing: a window with all
// seven notes of a scale scores 75.
int FretboardBoxGenerator::windowScore(int start, int root, const std::vector<int>& intervals,
                                       const InstrumentTuning& instrument)
{
    const int end = windowEnd(start, instrument);
    if (start >= end)
        return -1;
    std::vector<bool> found(12, false);
    for (const int open : instrument.strings) {
        for (int fret = start; fret < end; ++fret) {
            const int pc = relative(open + fret, root);
            if (std::find(intervals.begin(), intervals.end(), pc) != intervals.end())
                found[static_cast<std::size_t>(pc)] = true;
        }
    }
    if (!found[0])
        return -1;
    return 10 * static_cast<int>(std::count(found.begin(), found.end(), true)) + 5;
}

GeneratedBox FretboardBoxGenerator::buildBox(int start, int root, const std::vector<int>& intervals,
                                             int key, const InstrumentTuning& instrument)
{
    const int end = windowEnd(start, instrument);
    GeneratedBox box{start, end - 1, 0, 0, {}};
    bool any = false;
    for (const int open : instrument.strings) {
        for (int fret = start; fret < end; ++fret) {
            const int note = open + fret;
            if (!noteInScale(note, root, intervals))
                continue;
            // The first scale note sets all four bounds; otherwise the initial zero would win the
            // minimum for lowNote. A window without scale notes keeps its full frets and zero
            // notes.
            if (!any) {
                box.firstFret = box.lastFret = fret;
                box.lowNote = box.highNote = note;
                any = true;
            }
            box.firstFret = std::min(box.firstFret, fret);
            box.lastFret = std::max(box.lastFret, fret);
            box.lowNote = std::min(box.lowNote, note);
            box.highNote = std::max(box.highNote, note);
        }
    }
    box.name = fmt::format("Box @ fret {} ({}-{})", box.firstFret, noteName(box.lowNote, key),
                           noteName(box.highNote, key));
    return box;
}

std::vector<GeneratedBox> FretboardBoxGenerator::generateBoxes(int key, music::ScaleType scale,
                                                               const InstrumentTuning& original)
{
    if (original.strings.empty())
        return {};
    const std::vector<int>& intervals = music::scaleIntervals(scale);
    const int root = rootPitchClassForKey(key, scale);
    // A copy, so that the extra fret of width reaches windowScore and buildBox alike while the
    // caller's instrument stays as it is.
    InstrumentTuning instrument = original;
    const bool wide = instrument.strings.size() >= 2 && intervals.size() >= kSevenNotes;
    if (wide)
        ++instrument.windowWidth;

    std::vector<int> starts;
    for (int fret = 0; fret <= instrument.maxFret; ++fret) {
        const bool rootHere = std::any_of(instrument.strings.begin(), instrument.strings.end(),
                                          [&](int open) { return noteIsRoot(open + fret, root); });
        // In the wide case a root at fret 5 starts the window at 4. Frets 0 and 1 both give start
        // 0, so starts can repeat, but they never go down.
        if (rootHere)
            starts.push_back(std::max(0, wide ? fret - 1 : fret));
    }

    // Close candidates collapse into the best-scoring one, the earliest on a tie.
    std::vector<int> kept;
    for (const int start : starts) {
        // The distance is taken from the last kept start, which may have moved: with radius 3 and
        // starts 2, 4, 6, a better 4 replaces 2, and 6 is then compared with 4 rather than kept
        // outright.
        if (!kept.empty() && start - kept.back() < instrument.suppressRadius) {
            if (windowScore(start, root, intervals, instrument) >
                windowScore(kept.back(), root, intervals, instrument))
                kept.back() = start;
            continue;
        }
        kept.push_back(start);
    }

    // A window cut off by the end of the neck that lies inside an earlier one adds nothing.
    std::vector<int> result;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int l = kept[i];
        bool inside = false;
        for (std::size_t j = 0; j < kept.size() && !inside; ++j) {
            const int m = kept[j];
            // Only a cut window can pass the last test, as a full one ends beyond any that starts
            // earlier. With width 4 and maxFret 12, start 11 ends at 13 and start 9 reaches 13, so
            // 11 goes. Equal starts are skipped, or they could remove each other.
            if (j != i && m != l && m <= l &&
                m + instrument.windowWidth >= windowEnd(l, instrument))
                inside = true;
        }
        if (!inside)
            result.push_back(l);
    }

    std::vector<GeneratedBox> boxes{buildEntireRangeBox(key, instrument)};
    for (const int start : result)
        boxes.push_back(buildBox(start, root, intervals, key, instrument));
    return boxes;
}
