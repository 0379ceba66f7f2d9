#include "tuneimport/midiimport.h"
#include "tuneimport/saidtext.h"

using tuneimport::said;

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace midiimport {
namespace {

using music::Fraction;
using tuneimport::ImportedTune;

constexpr int kDrumChannel = 9;

// A grid is the divisions of a quarter note its points fall on; a point lies on any of them.
struct Grid
{
    std::array<int, 2> divisions;
    double penalty; // what a finer grid must save in mean error (in quarters) to be chosen
};
constexpr Grid kGrids[] = {
    {{4, 4}, 0.0},    // sixteenths
    {{4, 3}, 0.004},  // and eighth-note triplets
    {{8, 6}, 0.012},  // thirty-seconds and sixteenth triplets
    {{16, 12}, 0.03}, // sixty-fourths and thirty-second triplets
};

struct Span
{
    Fraction start; // quarter notes
    Fraction end;
    int key = 0;
};

Fraction snapTo(const Grid& grid, std::int64_t tick, int ticksPerQuarter)
{
    Fraction best;
    double bestError = 1e300;
    for (const int d : grid.divisions) {
        const auto k =
            static_cast<std::int64_t>(std::llround(double(tick) * d / double(ticksPerQuarter)));
        const Fraction point(k, d);
        const double error = std::abs(point.toDouble() - double(tick) / ticksPerQuarter);
        if (error < bestError) {
            bestError = error;
            best = point;
        }
    }
    return best;
}

// The coarsest grid every onset and end lies on exactly; else the one with the least mean
// error once its fineness is paid for; the file's own ticks when even that is far off.
std::optional<Grid> chooseGrid(const std::vector<midifile::Note>& notes, int ticksPerQuarter)
{
    std::optional<Grid> best;
    double bestCost = 1e300;
    for (const Grid& grid : kGrids) {
        double total = 0.0;
        double worst = 0.0;
        for (const auto& n : notes) {
            for (const std::int64_t tick : {n.start, n.end}) {
                const double error = std::abs(snapTo(grid, tick, ticksPerQuarter).toDouble() -
                                              double(tick) / ticksPerQuarter);
                total += error;
                worst = std::max(worst, error);
            }
        }
        if (worst < 1e-9)
            return grid;
        const double cost = total / double(2 * notes.size()) + grid.penalty;
        if (cost < bestCost) {
            bestCost = cost;
            best = grid;
        }
    }
    // Played in by hand, a sixteenth grid is off by a sixteenth of a quarter at most on
    // average; a mean error far above that says the notes sit on finer values the grids lack.
    return bestCost < 0.1 ? best : std::nullopt;
}

Fraction positionOf(const std::optional<Grid>& grid, std::int64_t tick, int ticksPerQuarter)
{
    return grid ? snapTo(*grid, tick, ticksPerQuarter) : Fraction(tick, ticksPerQuarter);
}

// The highest note at each onset, and no note that starts under a higher one still sounding.
std::vector<Span> topLine(std::vector<Span> spans, const Fraction& shortest)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.start != b.start ? a.start < b.start : a.key > b.key;
    });
    std::vector<Span> line;
    for (Span s : spans) {
        if (s.end <= s.start)
            s.end = s.start + shortest;
        if (!line.empty()) {
            Span& last = line.back();
            if (last.start == s.start)
                continue; // a lower note of a chord
            if (last.end > s.start) {
                if (last.key > s.key)
                    continue; // an inner voice under a held melody note
                last.end = s.start;
            }
        }
        line.push_back(s);
    }
    return line;
}

int tempoAt(const midifile::File& file, std::int64_t tick)
{
    int micros = 500000;
    for (const auto& t : file.tempos)
        if (t.tick <= tick)
            micros = t.microsecondsPerQuarter;
    return micros;
}

// The key signature with the fewest notes outside it, weighted by length; minor when the
// tune ends on the minor tonic.
abc::Key estimatedKey(const std::vector<Span>& line)
{
    std::array<double, 12> weight{};
    for (const Span& s : line)
        weight[music::pitchClassOf(s.key)] += (s.end - s.start).toDouble();
    int bestFifths = 0;
    double bestOutside = 1e300;
    for (const int fifths : {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6}) {
        double outside = 0.0;
        for (int pc = 0; pc < 12; ++pc) {
            // The key of `fifths` holds the seven pitch classes from its F-side note on.
            const int stepsFromFlatSide = music::pitchClassOf((pc - (fifths - 1) * 7) * 7);
            if (stepsFromFlatSide >= 7)
                outside += weight[pc];
        }
        if (outside < bestOutside - 1e-9) {
            bestOutside = outside;
            bestFifths = fifths;
        }
    }
    const int minorTonic = music::pitchClassOf(bestFifths * 7 + 9);
    const bool minor = !line.empty() && music::pitchClassOf(line.back().key) == minorTonic;
    return abc::keyOfSignature(bestFifths, minor ? "minor" : "major");
}

// The raised seventh of a minor key is spelled on the letter below the tonic (C# in D minor).
std::optional<music::Spelling> spellingIn(const abc::Key& key, int midi)
{
    if (key.mode != "minor" || music::pitchClassOf(midi - key.tonic) != 11)
        return std::nullopt;
    const int tonicLetter = music::spellPitchClass(key.tonic, key.fifths).letterIndex;
    const int letter = (tonicLetter + 6) % 7;
    int alteration = music::pitchClassOf(midi) - music::naturalPitchClass(letter);
    if (alteration > 6)
        alteration -= 12;
    if (alteration < -6)
        alteration += 12;
    return music::Spelling{letter, alteration};
}

// Walks the file's bars in order: each bar's meter, with a time signature that comes in the
// middle of a bar starting a new bar there. Signatures beyond 64/64 are taken as damage.
class Bars
{
public:
    explicit Bars(const midifile::File& file) : file(file)
    {
        for (const auto& ts : file.timeSignatures)
            if (ts.numerator >= 1 && ts.numerator <= 64 && ts.denominator <= 64)
                signatures.push_back(ts);
    }

    tuneimport::Meter meter() const { return current; }
    // The length of the bar that starts at `at` (at or after the last call's).
    Fraction lengthFrom(const Fraction& at)
    {
        while (next < signatures.size() && tickOf(next) <= at) {
            current = {signatures[next].numerator, signatures[next].denominator, false};
            ++next;
        }
        Fraction length(4 * current.beats, current.beatType);
        if (next < signatures.size() && tickOf(next) < at + length)
            length = tickOf(next) - at;
        return length;
    }

private:
    Fraction tickOf(std::size_t i) const
    {
        return Fraction(signatures[i].tick, file.ticksPerQuarter);
    }

    const midifile::File& file;
    std::vector<midifile::TimeSignature> signatures;
    std::size_t next = 0;
    tuneimport::Meter current;
};

} // namespace

std::optional<ImportedTune> toTune(const midifile::File& file, const std::string& fallbackTitle,
                                   std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The track and channel with the most notes.
    std::map<std::pair<std::size_t, int>, std::vector<midifile::Note>> voices;
    for (std::size_t t = 0; t < file.tracks.size(); ++t)
        for (const auto& n : file.tracks[t].notes)
            if (n.channel != kDrumChannel)
                voices[{t, n.channel}].push_back(n);
    if (voices.empty())
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport", "The MIDI file has no notes (drums aside).")));
    const auto chosen = std::max_element(voices.begin(), voices.end(), [](auto& a, auto& b) {
        return a.second.size() < b.second.size();
    });
    const std::vector<midifile::Note>& notes = chosen->second;
    if (notes.size() > abc::kMaxNotes * 4)
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport",
                                   "The MIDI file's tune has {} notes, more than a tune can have."),
                 notes.size()));
    try {
        const int tpq = file.ticksPerQuarter;
        const auto grid = chooseGrid(notes, tpq);
        std::vector<Span> spans;
        for (const auto& n : notes)
            spans.push_back({positionOf(grid, n.start, tpq), positionOf(grid, n.end, tpq), n.key});
        const Fraction shortest = grid ? Fraction(1, grid->divisions[0]) : Fraction(1, tpq);
        const std::vector<Span> line = topLine(spans, shortest);
        if (line.size() > abc::kMaxNotes)
            return fail(
                said(QT_TRANSLATE_NOOP("TuneImport",
                                       "The tune has {} notes; a tune can have at most {}."),
                     line.size(), abc::kMaxNotes));

        ImportedTune tune;
        std::string title;
        if (!file.tracks.empty())
            title = file.tracks.front().name;
        if (title.empty())
            title = file.tracks[chosen->first.first].name;
        tune.title = title.empty() ? fallbackTitle : title;

        const std::int64_t firstTick =
            std::min_element(notes.begin(), notes.end(), [](auto& a, auto& b) {
                return a.start < b.start;
            })->start;
        if (!file.timeCode) {
            const int micros = tempoAt(file, firstTick);
            const double qpm = micros > 0 ? 60e6 / micros : 1e9;
            if (qpm < tuneimport::kMinTempo || qpm > tuneimport::kMaxTempo)
                return fail(
                    said(QT_TRANSLATE_NOOP("TuneImport",
                                           "The file's tempo, {:.0f} beats a minute, is not one a "
                                           "tune can be played at."),
                         qpm));
            tune.tempo = static_cast<int>(std::lround(qpm));
        }

        const auto keyAt = [&](const Fraction& at) -> std::optional<abc::Key> {
            std::optional<abc::Key> key;
            for (const auto& k : file.keySignatures)
                if (Fraction(k.tick, tpq) <= at && k.fifths >= -7 && k.fifths <= 7)
                    key = abc::keyOfSignature(k.fifths, k.minor ? "minor" : "major");
            return key;
        };
        tune.key = keyAt(line.front().start).value_or(estimatedKey(line));

        // Bars from the start of the file, so the first note keeps its place in its bar.
        const Fraction last = line.back().end;
        Bars bars(file);
        Fraction at;
        std::size_t next = 0; // the next note of the line to place
        Fraction cursor = line.front().start;
        abc::Key key = tune.key;
        std::optional<tuneimport::Meter> lastMeter;
        std::size_t barCount = 0;
        std::size_t keyIndex = 0; // the next key signature to take in
        while (at < last) {
            if (++barCount > std::size_t(2 * tuneimport::kMaxMeasures))
                return fail(
                    said(QT_TRANSLATE_NOOP("TuneImport", "The tune is longer than {} bars."),
                         tuneimport::kMaxMeasures));
            const Fraction barEnd = at + bars.lengthFrom(at);
            if (barEnd <= line.front().start) {
                at = barEnd; // a bar of the silence before the tune
                continue;
            }
            tuneimport::Measure measure;
            if (tune.measures.empty())
                tune.meter = bars.meter();
            else if (bars.meter() != *lastMeter)
                measure.meter = bars.meter();
            lastMeter = bars.meter();
            std::optional<abc::Key> given;
            for (; keyIndex < file.keySignatures.size() &&
                   Fraction(file.keySignatures[keyIndex].tick, tpq) <= at;
                 ++keyIndex) {
                const auto& k = file.keySignatures[keyIndex];
                if (k.fifths >= -7 && k.fifths <= 7)
                    given = abc::keyOfSignature(k.fifths, k.minor ? "minor" : "major");
            }
            if (given && !tune.measures.empty() && given->fifths != key.fifths) {
                key = *given;
                measure.key = key;
            }
            // Notes and the rests between them, cut at the bar line and tied over it.
            while (cursor < barEnd && cursor < last) {
                tuneimport::Sound sound;
                Fraction end;
                if (next < line.size() && line[next].start <= cursor) {
                    const Span& s = line[next];
                    sound.midi = s.key;
                    sound.spelling = spellingIn(key, s.key);
                    end = std::min(s.end, barEnd);
                    sound.tiedToNext = s.end > barEnd;
                    if (!sound.tiedToNext)
                        ++next;
                } else {
                    end = std::min(barEnd, next < line.size() ? line[next].start : last);
                }
                sound.length = (end - cursor) / Fraction(4);
                measure.sounds.push_back(sound);
                cursor = end;
            }
            tune.measures.push_back(std::move(measure));
            at = barEnd;
        }
        return tune;
    } catch (const std::exception&) {
        return fail(said(QT_TRANSLATE_NOOP(
            "TuneImport",
            "The MIDI file's notes are too long or too finely timed to write down.")));
    }
}

} // namespace midiimport
