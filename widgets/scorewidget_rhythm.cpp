// Drawing a sequence's rhythm: noteheads of each value with their stems, flags, beams, dots,
// ties and triplet numbers, the rests between them, bar lines, and the time signature.

#include "widgets/engraving.h"
#include "widgets/scorewidget.h"
#include "widgets/smuflglyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using engraving::kStemLength;

// Where the bar line stands in the half slot a bar adds: clear of the last head before it and
// of the accidental of the first note after it.
constexpr double kBarLineBeforeSlot = 0.8;
// The final bar's thin line stands this far after the last slot.
constexpr double kFinalBarAfterSlot = 0.7;
// A note early or late is marked with a wedge this wide (in spaces), pointing the way it went,
// in one colour that reads on both themes.
constexpr double kTimingWedge = 0.6;
const QColor kTimingColour(230, 120, 0);

char16_t headOf(rhythm::Value value)
{
    switch (value) {
    case rhythm::Value::Whole:
        return smufl::kNoteheadWhole;
    case rhythm::Value::Half:
        return smufl::kNoteheadHalf;
    default:
        return smufl::kNoteheadBlack;
    }
}

// One note piece as drawn: where its head and its stem are.
struct Stem
{
    bool drawn = false;
    bool up = true;
    double x = 0.0;     // the stem's centre
    double headY = 0.0; // the head's centre
    double endY = 0.0;  // the stem's far end, at the beam when beamed
};

} // namespace

void ScoreWidget::drawTimeSignature(QPainter& painter) const
{
    const music::TimeSignature meter = *written->meter;
    const int signs = rhythmLine ? 0 : std::min(std::abs(displayKey()), 7);
    const double left =
        staff::kKeySignatureX + signs * staff::kKeySignatureStep + (signs ? 0.6 : 0);
    const QFont font = musicFont(4.0 * spaceSize);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    const auto digits = [](int number) {
        QString text;
        for (const QChar c : QString::number(number))
            text += QChar(char16_t(smufl::kTimeSignatureZero + (c.unicode() - u'0')));
        return text;
    };
    const QString top = digits(meter.beats);
    const QString bottom = digits(meter.unit);
    const QFontMetricsF metrics(font);
    const double width =
        std::max(metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom));
    for (const auto& st : staves) {
        if (rhythmLine && &st != &staves.front())
            break;
        // The digits are centred on their baseline: one in each half of the staff.
        painter.drawText(QPointF(left * spaceSize + (width - metrics.horizontalAdvance(top)) / 2.0,
                                 st.top + spaceSize),
                         top);
        painter.drawText(
            QPointF(left * spaceSize + (width - metrics.horizontalAdvance(bottom)) / 2.0,
                    st.top + 3.0 * spaceSize),
            bottom);
    }
}

std::vector<double> ScoreWidget::barLinePositions() const
{
    if (!written || !written->meter)
        return {};
    return barLinesIn(slotFrame(staff::frameFor(width(), spaceSize, ottavaExtent)));
}

std::vector<double> ScoreWidget::barLinesIn(const SlotFrame& slotsNow) const
{
    const std::vector<rhythm::Item>& items = written->items;
    const auto itemX = [&](std::size_t i) {
        return slotsNow.firstX + (slotOfItem(i) - slotsNow.scrollNow) * slotsNow.slotWidth;
    };
    std::vector<double> lines;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].bar != items[i - 1].bar)
            lines.push_back(itemX(i) - kBarLineBeforeSlot * slotsNow.slotWidth);
    lines.push_back(itemX(items.size() - 1) + kFinalBarAfterSlot * slotsNow.slotWidth);
    return lines;
}

void ScoreWidget::drawRhythmItems(QPainter& painter, const SlotFrame& slotsNow,
                                  const QColor& foreground) const
{
    const std::vector<rhythm::Item>& items = written->items;
    const double s = spaceSize;
    const double scrollNow = slotsNow.scrollNow;
    const int slotCount = slotsNow.slotCount;
    const bool scrolls = slotsNow.scrolls;
    const auto itemX = [&](std::size_t i) {
        return slotsNow.firstX + (slotOfItem(i) - scrollNow) * slotsNow.slotWidth;
    };

    // The note an item belongs to for its colour: a rest is coloured as the note after it.
    std::vector<std::size_t> colourNote(items.size(), sequence.size());
    for (std::size_t i = items.size(), next = sequence.size(); i-- > 0;) {
        if (!items[i].isRest())
            next = static_cast<std::size_t>(items[i].note);
        colourNote[i] = next;
    }
    const auto colourOf = [&](std::size_t i) {
        return sequenceColour(colourNote[i], slotOfItem(i), scrollNow, slotCount, scrolls, i == 0,
                              i + 1 == items.size(), foreground);
    };
    const auto placementOf = [&](const rhythm::Item& item) -> const staff::Placement& {
        return sequence[static_cast<std::size_t>(item.note)];
    };

    // Stems: a beam's notes all point the way the group's middle lies, and reach its beam.
    std::vector<Stem> stems(items.size());
    std::map<int, std::vector<std::size_t>> beams;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const rhythm::Item& item = items[i];
        if (item.isRest() || placementOf(item).hidden)
            continue;
        const staff::Placement& p = placementOf(item);
        Stem& st = stems[i];
        st.drawn = item.value != rhythm::Value::Whole;
        st.up = p.written() < 0;
        st.headY = noteY(p);
        if (item.beam >= 0)
            beams[item.beam].push_back(i);
    }
    for (const auto& [beam, members] : beams) {
        double sum = 0.0;
        for (const std::size_t i : members)
            sum += placementOf(items[i]).written();
        const bool up = sum / double(members.size()) < 0.0;
        double end = up ? 1e9 : -1e9;
        for (const std::size_t i : members)
            end = up ? std::min(end, stems[i].headY - kStemLength * s)
                     : std::max(end, stems[i].headY + kStemLength * s);
        for (const std::size_t i : members) {
            stems[i].up = up;
            stems[i].endY = end;
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        Stem& st = stems[i];
        st.x = st.up ? itemX(i) + (engraving::kNoteheadWidth - engraving::kStemThickness / 2) * s
                     : itemX(i) + engraving::kStemThickness / 2 * s;
        if (items[i].beam < 0)
            st.endY = st.up ? st.headY - kStemLength * s : st.headY + kStemLength * s;
    }

    // Heads, stems, flags, dots and ties; rests.
    const music::Clef firstClef = staves.front().clef;
    music::Clef restClef = firstClef;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const rhythm::Item& item = items[i];
        const auto colour = colourOf(i);
        if (!item.isRest())
            restClef = placementOf(item).clef;
        if (!colour || (!item.isRest() && placementOf(item).hidden))
            continue;
        const double x = itemX(i);
        painter.setPen(*colour);
        if (item.isRest()) {
            const double top = staffTop(restClef);
            const char16_t glyph = char16_t(smufl::kRestWhole + static_cast<int>(item.value));
            // A whole rest hangs from the fourth line; the others stand on the middle one.
            const double y = top + (item.value == rhythm::Value::Whole ? 1.0 : 2.0) * s;
            drawGlyph(painter, {x, y}, glyph, 4.0 * s);
            for (int d = 0; d < item.dots; ++d)
                drawGlyph(painter, {x + (1.4 + 0.5 * d) * s, top + 1.5 * s},
                          smufl::kAugmentationDot, 4.0 * s);
            continue;
        }
        staff::Placement p = placementOf(item);
        const bool struck = i == 0 || items[i - 1].note != item.note;
        if (!struck)
            p.accidental.reset(); // the tied piece keeps the pitch it was struck at
        drawNote(painter, p, x, *colour, false, headOf(item.value));
        const Stem& st = stems[i];
        if (st.drawn) {
            painter.setPen(
                QPen(*colour, engraving::kStemThickness * s, Qt::SolidLine, Qt::FlatCap));
            const double from = st.headY + (st.up ? -1 : 1) * engraving::kStemAttachY * s;
            painter.drawLine(QPointF(st.x, from), QPointF(st.x, st.endY));
            const int flags = rhythm::beamsOf(item.value);
            if (flags > 0 && item.beam < 0) {
                painter.setPen(*colour);
                const char16_t flag =
                    char16_t(smufl::kFlagEighthUp + 2 * (flags - 1) + (st.up ? 0 : 1));
                drawGlyph(painter, {st.x - engraving::kStemThickness / 2 * s, st.endY}, flag,
                          4.0 * s);
            }
        }
        painter.setPen(*colour);
        const double headWidth =
            (item.value == rhythm::Value::Whole ? engraving::kWholeNoteheadWidth
                                                : engraving::kNoteheadWidth) *
            s;
        // A dot on a line moves up into the space above it.
        const double dotY = st.headY - (p.written() % 2 == 0 ? 0.5 * s : 0.0);
        for (int d = 0; d < item.dots; ++d)
            drawGlyph(painter, {x + headWidth + (0.3 + 0.5 * d) * s, dotY}, smufl::kAugmentationDot,
                      4.0 * s);
        if (const int mark = struck ? timingMarkOf(static_cast<std::size_t>(item.note)) : 0) {
            // Early: before the head, where the accidental would be; late: after it and its dots.
            const double w = kTimingWedge * s;
            const double tip =
                mark < 0 ? x - 0.3 * s - w : x + headWidth + (0.4 + 0.5 * item.dots) * s + w;
            const double base = mark < 0 ? tip + w : tip - w;
            QPainterPath wedge;
            wedge.moveTo(tip, st.headY);
            wedge.lineTo(base, st.headY - w / 2);
            wedge.lineTo(base, st.headY + w / 2);
            wedge.closeSubpath();
            painter.fillPath(wedge, kTimingColour);
        }
        if (item.tiedToNext && i + 1 < items.size()) {
            // A tie curves away from the stem, from this head to the next.
            const double side = st.up ? 1.0 : -1.0;
            const double x0 = x + headWidth * 0.8;
            const double x1 = itemX(i + 1) + headWidth * 0.2;
            const double y0 = st.headY + side * 0.45 * s;
            const double rise = side * std::min(0.8 * s, 0.12 * (x1 - x0));
            QPainterPath tie;
            tie.moveTo(x0, y0);
            tie.cubicTo(x0 + (x1 - x0) / 4, y0 + rise, x1 - (x1 - x0) / 4, y0 + rise, x1, y0);
            const double thick =
                side * (engraving::kTieMidThickness - engraving::kTieEndThickness) * s;
            tie.cubicTo(x1 - (x1 - x0) / 4, y0 + rise - thick, x0 + (x1 - x0) / 4,
                        y0 + rise - thick, x0, y0);
            painter.fillPath(tie, *colour);
        }
    }

    // Beams: the first at the stems' ends, each further one a beam and a space inward; a note
    // with more beams than both neighbours has a stub toward the one before.
    for (const auto& [beam, members] : beams) {
        const bool up = stems[members.front()].up;
        const auto colour = colourOf(members.front());
        if (!colour)
            continue;
        const double inward = up ? 1.0 : -1.0;
        const double thickness = engraving::kBeamThickness * s;
        const auto bar = [&](double x0, double x1, int level) {
            const double edge =
                stems[members.front()].endY +
                inward * level * (engraving::kBeamThickness + engraving::kBeamSpacing) * s;
            const double y0 = up ? edge : edge - thickness;
            painter.fillRect(
                QRectF(QPointF(x0 - engraving::kStemThickness / 2 * s, y0),
                       QPointF(x1 + engraving::kStemThickness / 2 * s, y0 + thickness)),
                *colour);
        };
        bar(stems[members.front()].x, stems[members.back()].x, 0);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::size_t i = members[k];
            const int levels = rhythm::beamsOf(items[i].value);
            for (int level = 1; level < levels; ++level) {
                const bool withNext =
                    k + 1 < members.size() && rhythm::beamsOf(items[members[k + 1]].value) > level;
                const bool withPrevious =
                    k > 0 && rhythm::beamsOf(items[members[k - 1]].value) > level;
                if (withNext)
                    bar(stems[i].x, stems[members[k + 1]].x, level);
                else if (!withPrevious)
                    bar(k > 0 ? stems[i].x - engraving::kBeamStub * s : stems[i].x,
                        k > 0 ? stems[i].x : stems[i].x + engraving::kBeamStub * s, level);
            }
        }
    }

    // Triplet numbers, over (or under) each group of three, on its stems' side.
    for (std::size_t i = 0; i < items.size();) {
        if (!items[i].triplet) {
            ++i;
            continue;
        }
        const int group = 3 * items[i].length;
        const int key = items[i].start / group;
        std::size_t j = i;
        while (j < items.size() && items[j].triplet && items[j].start / group == key)
            ++j;
        const auto colour = colourOf(i);
        const std::size_t note =
            std::find_if(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(j),
                         [](const rhythm::Item& it) { return !it.isRest(); }) -
            items.begin();
        if (colour && note < j) {
            const bool up = stems[note].up;
            double extreme = stems[note].endY;
            for (std::size_t k = i; k < j; ++k)
                if (!items[k].isRest())
                    extreme =
                        up ? std::min(extreme, stems[k].endY) : std::max(extreme, stems[k].endY);
            const double centre =
                (itemX(i) + itemX(j - 1)) / 2.0 + engraving::kNoteheadWidth * s / 2;
            const double y = up ? extreme - 0.6 * s : extreme + 2.1 * s;
            painter.setPen(*colour);
            drawGlyph(painter, {centre - 0.6 * s, y}, smufl::kTuplet3, 3.0 * s);
        }
        i = j;
    }

    // Bar lines through every staff, and the final double bar.
    if (!written->meter)
        return;
    // A bar line crosses every staff, or a space either side of the rhythm's one line.
    const double systemTop = staves.front().top + (rhythmLine ? 1.0 : 0.0) * s;
    const double systemBottom =
        rhythmLine ? staves.front().top + 3.0 * s : staves.back().top + 4.0 * s;
    painter.setPen(QPen(palette().color(QPalette::Text), engraving::kThinBarline * s, Qt::SolidLine,
                        Qt::FlatCap));
    const std::vector<double> lines = barLinesIn(slotsNow);
    for (const double x : lines)
        painter.drawLine(QPointF(x, systemTop), QPointF(x, systemBottom));
    const double thin = lines.back();
    const double thick = thin + (engraving::kBarlineSeparation + engraving::kThickBarline / 2) * s;
    painter.setPen(QPen(palette().color(QPalette::Text), engraving::kThickBarline * s,
                        Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(thick, systemTop), QPointF(thick, systemBottom));
}
