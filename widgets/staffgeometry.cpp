/*
 * Turns notes and a widget's size into staff coordinates, keeping no state between calls.
 * Positions count lines and spaces from the middle line, so the five lines lie at -4, -2, 0, 2 and
 * 4. placeNote picks a clef and passes the position to chooseOttava. In pixels staffSpace comes
 * first, since staffTops, frameFor and visibleSlots need its scale.
 */
#include "widgets/staffgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace staff {

std::vector<OttavaRun> ottavaRuns(const std::vector<Placement>& sequence)
{
    std::vector<OttavaRun> runs;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const Placement& p = sequence[i];
        if (p.hidden || p.ottava == 0)
            continue;
        // A skipped note leaves a gap in the indexes, so ottavas 1, 1, 0, 1 give the runs {0, 1}
        // and {3, 3}.
        const bool continues = !runs.empty() && runs.back().last + 1 == i &&
                               sequence[runs.back().first].ottava == p.ottava &&
                               sequence[runs.back().first].clef == p.clef;
        if (continues)
            runs.back().last = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

// The gap between switching on and off stops flicker around one pitch. From 0, position 12 gives o
// = 1, written at 5; going down to 9 keeps it (written 2), and 8 drops it (written 1).
int chooseOttava(int position, int o)
{
    int w = position - 7 * o;
    if (o <= 1 && w >= 12) {
        // k counts the octaves needed beyond the first, capped so that o stops at 2. Position 20
        // from 0: k = 8 / 7 = 1, j = 2, w = 6.
        const int k = (w - std::min(w, 18) + 6) / 7;
        const int j = 1 + std::min(k, 1 - o);
        o += j;
        w -= 7 * j;
    }
    if (o >= -1 && w <= -12) {
        const int d = w < -18 ? (-19 - w) / 7 + 1 : 0;
        const int j = 1 + std::min(d, o + 1);
        o -= j;
        w += 7 * j;
    }
    if (o > 0 && w <= 1) {
        const int d = w < -5 ? (-6 - w) / 7 + 1 : 0;
        const int j = 1 + std::min(d, o - 1);
        o -= j;
        w += 7 * j;
    }
    if (o < 0 && w >= -1) {
        const int k = w > 5 ? (w + 1) / 7 : 0;
        o = std::min(o + 1 + k, 0);
    }
    return o;
}

Placement placeNote(const music::Note& note, const std::vector<music::Clef>& staves,
                    int keySignature, bool octaveTransposed, int startOttava)
{
    const double hz = octaveTransposed ? note.frequency * 2.0 : note.frequency;
    music::Clef clef = staves.empty() ? music::Clef::Treble : staves.front();
    if (staves.size() > 1) {
        int best = -1;
        for (const music::Clef candidate : staves) {
            const int p = music::staffPositionForFrequency(hz, keySignature, candidate).position;
            // Notes within the five lines cost 0; the ottava plays no part in the choice.
            const int distance = std::max(std::abs(p) - 4, 0);
            if (best < 0 || distance < best) {
                best = distance;
                clef = candidate;
            }
        }
    }
    const music::StaffPosition place = music::staffPositionForFrequency(hz, keySignature, clef);
    Placement placed;
    placed.position = place.position;
    placed.clef = clef;
    if (place.needsAccidental)
        placed.accidental = place.alteration;
    placed.ottava = chooseOttava(place.position, startOttava);
    return placed;
}

// The middle line is B in treble and D in bass, so each bass entry is the treble one minus 2.
std::array<int, 7> keySignaturePositions(music::Clef clef, bool sharps)
{
    if (clef == music::Clef::Treble)
        return sharps ? std::array<int, 7>{4, 1, 5, 2, -1, 3, 0}
                      : std::array<int, 7>{0, 3, -1, 2, -2, 1, -3};
    return sharps ? std::array<int, 7>{2, -1, 3, 0, -3, 1, -2}
                  : std::array<int, 7>{-2, 1, -3, 0, -4, -1, -5};
}

std::vector<int> ledgerLines(int written)
{
    std::vector<int> lines;
    for (int p = 6; p <= written; p += 2)
        lines.push_back(p);
    for (int p = -6; p >= written; p -= 2)
        lines.push_back(p);
    return lines;
}

// The extent matters only above 14 spaces; up to there the result stays at 394 / 7, about 56.3.
double widthInSpaces(double ottavaExtent)
{
    return 2.0 * std::max(ottavaExtent + 89.0 / 7.0 + kMarginSpaces, 197.0 / 7.0);
}

double staffSpace(double width, double height, double ottavaExtent)
{
    const double s = std::min(width / widthInSpaces(ottavaExtent), height / 27.0);
    return std::clamp(s, kMinSpace, kMaxSpace);
}

std::vector<double> staffTops(double height, double space, int count)
{
    std::vector<double> tops;
    // Two staves at 10 pixels a space take 140, so a height of 300 puts the tops at 80 and 180.
    const double total = space * (4.0 * count + kStaffGapSpaces * (count - 1));
    for (int i = 0; i < count; ++i)
        tops.push_back((height - total) / 2.0 + i * (4.0 + kStaffGapSpaces) * space);
    return tops;
}

Frame frameFor(double width, double s, double ottavaExtent)
{
    Frame f;
    f.lineLeft = kMarginSpaces * s;
    f.lineRight = width - kMarginSpaces * s;
    f.noteAreaLeft = kNoteAreaStart * s + kMarginSpaces * s;
    f.noteAreaRight =
        std::max(width - kMarginSpaces * s - (ottavaExtent + 2.0) * s, f.noteAreaLeft);
    f.sequenceClipLeft = kSequenceClipStart * s + kMarginSpaces * s;
    return f;
}

int visibleSlots(const Frame& frame, double space)
{
    // The extra 1 counts the slot at the left end: 100 pixels at 10 a space give floor(2.5) + 1 =
    // 3.
    return std::max(1, static_cast<int>(std::floor((frame.noteAreaRight - frame.noteAreaLeft) /
                                                   (kSlotSpaces * space))) +
                           1);
}

int restingScroll(int position, int slotCount, int count)
{
    // With 20 notes in 9 slots, position 10 rests at 7 and position 18 stops at 11, the last full
    // window.
    return std::clamp(position - slotCount / 3, 0, std::max(count - slotCount, 0));
}

double edgeAlpha(double c, double r, int slotCount, bool firstNote, bool lastNote)
{
    constexpr double kEdge = 0.25;
    double alpha = c;
    if (r < 1.0) {
        if (firstNote)
            alpha = r >= 0.0 ? c : c * (1.0 + r);
        else if (r >= 0.0)
            alpha = kEdge + (c - kEdge) * r;
        else
            alpha = r > -1.0 ? kEdge * (1.0 + r) : 0.0;
    }
    // u is 0 at the last slot but one and 1 at the last. With 5 slots, c = 1 and r = 3.5 on an
    // inner note, u = 0.5 gives 0.625.
    const double u = r - (slotCount - 2);
    if (u > 0.0) {
        double right;
        if (lastNote)
            right = u <= 1.0 ? c : c * std::max(2.0 - u, 0.0);
        else
            right = u <= 1.0 ? c + (kEdge - c) * u : kEdge * std::max(2.0 - u, 0.0);
        alpha = std::min(alpha, right);
    }
    return std::max(alpha, 0.0);
}

} // namespace staff
