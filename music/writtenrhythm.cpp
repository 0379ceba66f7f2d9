/*
 * Cuts note times into pieces a staff can show. write converts whole notes to ticks and passes
 * each note, and each gap before one, to writeSpan, which takes the longest shape allowed at each
 * place. Pieces are appended to Written::items in time order; beam groups neighbours, so it runs
 * once all spans are in. writeSpan reads the metre and bar length from Written, so both are set
 * before the first span.
 */
#include "music/writtenrhythm.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rhythm {

namespace {

// ticks is how long the piece sounds, value how it is drawn: a triplet quarter lasts 32 ticks, a
// plain one 48.
struct Shape
{
    int ticks;
    Value value;
    int dots;
    bool triplet;
};

constexpr int kWhole = kTicksPerWhole;

// Every shape a piece may take, longest first: plain, dotted and triplet values.
constexpr std::array kShapes = {
    Shape{kWhole * 3 / 2, Value::Whole, 1, false},
    Shape{kWhole, Value::Whole, 0, false},
    Shape{kWhole * 3 / 4, Value::Half, 1, false},
    Shape{kWhole * 2 / 3, Value::Whole, 0, true},
    Shape{kWhole / 2, Value::Half, 0, false},
    Shape{kWhole * 3 / 8, Value::Quarter, 1, false},
    Shape{kWhole / 3, Value::Half, 0, true},
    Shape{kWhole / 4, Value::Quarter, 0, false},
    Shape{kWhole * 3 / 16, Value::Eighth, 1, false},
    Shape{kWhole / 6, Value::Quarter, 0, true},
    Shape{kWhole / 8, Value::Eighth, 0, false},
    Shape{kWhole * 3 / 32, Value::Sixteenth, 1, false},
    Shape{kWhole / 12, Value::Eighth, 0, true},
    Shape{kWhole / 16, Value::Sixteenth, 0, false},
    Shape{kWhole / 24, Value::Sixteenth, 0, true},
    Shape{kWhole / 32, Value::ThirtySecond, 0, false},
};

// Rule 3: a triplet's note lies in its group of three.
bool mayStartAt(const Shape& shape, int inBar)
{
    // A triplet eighth, 16 ticks, may start at 0, 16 or 32 but not at 24, a plain offbeat.
    return !shape.triplet || inBar % shape.ticks == 0;
}

// Rule 6: a rest starts where its own value falls, dotted only as a compound metre's beat.
bool restMayBe(const Shape& shape, int inBar, int beat, bool compound)
{
    if (shape.triplet)
        return inBar % shape.ticks == 0;
    if (shape.dots > 0)
        return compound && shape.ticks == beat && inBar % beat == 0;
    // A half rest, 96 ticks, cannot start at 48, so three beats of rest from there become a
    // quarter, then a half at 96.
    return inBar % shape.ticks == 0;
}

int toTicks(double wholes)
{
    // Rounding matters because a triplet's length, such as 1/12, is inexact as a double and
    // truncation could lose a tick.
    return static_cast<int>(std::lround(wholes * kWhole));
}

// Writes [start, end) as tied pieces (a note) or separate ones (a rest).
void writeSpan(Written& w, int note, int start, int end, int beat)
{
    const bool compound = w.meter && w.meter->isCompound();
    const int bar = w.barTicks;
    int at = start;
    // Each pass handles one piece, ending at the span's end, the bar line or, when begun off the
    // beat, the next beat. In 4/4 a note over 168..240 becomes 168..192 and 192..240.
    while (at < end) {
        const int barStart = bar > 0 ? at / bar * bar : 0;
        const int barEnd = bar > 0 ? barStart + bar : end;
        int pieceEnd = std::min(end, barEnd);
        const int inBar = at - barStart;
        // Rule 2: begun off the beat, a piece ends by the next one.
        if (inBar % beat != 0)
            pieceEnd = std::min(pieceEnd, at - inBar % beat + beat);
        Item item;
        item.note = note;
        item.start = at;
        item.bar = bar > 0 ? at / bar : 0;
        // Rule 4.
        if (note < 0 && bar > 0 && inBar == 0 && pieceEnd == barEnd) {
            // Length and value part ways here: in 3/4 this rest lasts 144 ticks though its value
            // is Whole, so timing must come from length.
            item.length = bar;
            item.value = Value::Whole;
        } else {
            // kShapes runs from longest to shortest, so the first fit is the longest; reordering
            // it would change the notation.
            const Shape* chosen = nullptr;
            for (const Shape& shape : kShapes) {
                const bool fits =
                    note < 0 ? restMayBe(shape, inBar, beat, compound) : mayStartAt(shape, inBar);
                if (shape.ticks <= pieceEnd - at && fits) {
                    chosen = &shape;
                    break;
                }
            }
            if (!chosen) {
                // Shorter than a thirty-second, or a tuplet this staff does not write: it joins
                // the piece before, or is written as the shortest value.
                if (!w.items.empty() && w.items.back().note == note) {
                    // The earlier piece keeps its drawn value and only its length grows, so no
                    // time is lost.
                    w.items.back().length += pieceEnd - at;
                    at = pieceEnd;
                    continue;
                }
                chosen = &kShapes.back();
            }
            // The cap matters for the fallback shape: a 4-tick note is drawn as a thirty-second
            // but keeps length 4, so later pieces do not shift.
            item.length = std::min(chosen->ticks, pieceEnd - at);
            item.value = chosen->value;
            item.dots = chosen->dots;
            item.triplet = chosen->triplet;
        }
        at += item.length;
        item.tiedToNext = note >= 0 && at < end;
        w.items.push_back(item);
    }
}

// Rule 5.
void beam(Written& w, int beat)
{
    int next = 0;
    std::size_t i = 0;
    while (i < w.items.size()) {
        const auto beamable = [&](const Item& item, int beatIndex) {
            // The last sounding tick is tested, not the end: an eighth over 24..48 ends on tick
            // 47, still in the first quarter beat.
            return !item.isRest() && beamsOf(item.value) > 0 && item.start / beat == beatIndex &&
                   (item.start + item.length - 1) / beat == beatIndex;
        };
        const Item& first = w.items[i];
        const int beatIndex = first.start / beat;
        std::size_t j = i;
        while (j < w.items.size() && beamable(w.items[j], beatIndex))
            ++j;
        // A lone short note keeps beam -1.
        if (j - i >= 2) {
            for (std::size_t k = i; k < j; ++k)
                w.items[k].beam = next;
            ++next;
        }
        // When the first item cannot be beamed, j equals i, and i + 1 keeps the loop moving.
        i = std::max(j, i + 1);
    }
}

} // namespace

int beamsOf(Value value)
{
    // Relies on the order of Value: an eighth is one past Quarter, and longer values go negative
    // and are held at 0.
    return std::max(0, static_cast<int>(value) - static_cast<int>(Value::Quarter));
}

int barTicks(const music::TimeSignature& meter)
{
    return meter.beats * kWhole / std::max(1, meter.unit);
}

int beatTicks(const music::TimeSignature& meter)
{
    const int unit = kWhole / std::max(1, meter.unit);
    // In 6/8 the unit is 24 ticks and the beat 72; 3/8 is not compound, so its beat stays 24.
    return meter.isCompound() ? 3 * unit : unit;
}

Written write(const std::vector<std::pair<double, double>>& times,
              const std::optional<music::TimeSignature>& meter, double pickup, double leadingRest)
{
    Written w;
    w.meter = meter;
    w.barTicks = meter ? barTicks(*meter) : 0;
    const int beat = meter ? beatTicks(*meter) : kWhole / 4;
    const int lead = toTicks(pickup);
    // An upbeat sits at the end of bar 0: a quarter's pickup in 4/4 starts at 192 - 48 = 144. A
    // pickup of zero, or of a full bar or more, starts at 0.
    const int barStart = w.barTicks > 0 && lead > 0 && lead < w.barTicks ? w.barTicks - lead : 0;
    const int offset = barStart + toTicks(leadingRest);
    int at = barStart;
    for (std::size_t n = 0; n < times.size(); ++n) {
        // A note that would start before the previous one ends is moved to that end, and each
        // lasts at least one tick, so every note gets an item.
        const int start = std::max(at, offset + toTicks(times[n].first));
        const int end = std::max(start + 1, offset + toTicks(times[n].first + times[n].second));
        if (start > at)
            writeSpan(w, -1, at, start, beat);
        writeSpan(w, static_cast<int>(n), start, end, beat);
        at = end;
    }
    // The last bar is filled with rests.
    if (w.barTicks > 0 && at % w.barTicks != 0)
        writeSpan(w, -1, at, (at / w.barTicks + 1) * w.barTicks, beat);
    beam(w, beat);
    return w;
}

std::vector<std::size_t> firstItemOfEachNote(const Written& written, std::size_t noteCount)
{
    std::vector<std::size_t> first(noteCount, written.items.size());
    // Walking backwards lets the earliest piece overwrite later ones; a note without an item keeps
    // items.size().
    for (std::size_t i = written.items.size(); i-- > 0;) {
        const int note = written.items[i].note;
        if (note >= 0 && static_cast<std::size_t>(note) < noteCount)
            first[static_cast<std::size_t>(note)] = i;
    }
    return first;
}

} // namespace rhythm
