// Drawing the staff: lines, clefs, key signature, notes with their accidentals, ledger lines
// and ottava marks, and the scrolling sequence.

#include "widgets/scorewidget.h"
#include "widgets/smuflglyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUpcomingAlpha = 0.45;
const QColor kPlayedColour(0, 120, 0);

} // namespace

void ScoreWidget::drawGlyph(QPainter& painter, QPointF origin, char16_t codePoint, double pixelSize) const
{
    painter.setFont(musicFont(pixelSize));
    painter.drawText(origin, smufl::text(codePoint));
}

double ScoreWidget::noteY(const staff::Placement& p) const
{
    return staffTop(p.clef) + 2.0 * s - p.written() * s / 2.0;
}

void ScoreWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawStaves(painter);
    if (fontFamily.isEmpty())
        return;

    const QColor foreground = darkScheme ? Qt::white : Qt::black;
    const staff::Frame frame = staff::frameFor(width(), s, ottavaExtent);
    if (!sequence.empty()) {
        drawSequence(painter, frame, foreground);
        return;
    }
    const double c = std::min(staff::kNoteSpacingSpaces * s, frame.noteAreaRight - frame.noteAreaLeft);
    const double questionX =
        std::clamp(width() / 2.0 - c / 2.0, frame.noteAreaLeft, std::max(frame.noteAreaLeft, frame.noteAreaRight - c));
    if (answer)
        drawNote(painter, *answer, questionX + c, answerColour);
    if (question)
        drawNote(painter, *question, questionX, foreground);
}

void ScoreWidget::drawStaves(QPainter& painter) const
{
    const staff::Frame frame = staff::frameFor(width(), s, ottavaExtent);
    QPen pen(palette().color(QPalette::Text), std::max(s / 14.0, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    for (const auto& st : staves) {
        for (int k = 0; k < 5; ++k)
            painter.drawLine(QPointF(frame.lineLeft, st.top + k * s), QPointF(frame.lineRight, st.top + k * s));
    }
    if (fontFamily.isEmpty())
        return;

    painter.setPen(palette().color(QPalette::Text));
    const int key = displayKey();
    const int signs = std::min(std::abs(key), 7);
    for (const auto& st : staves) {
        const bool treble = st.clef == music::Clef::Treble;
        const char16_t clef = treble ? (isOctaveTransposed() ? smufl::kTrebleClef8vb : smufl::kTrebleClef)
                                     : (isOctaveTransposed() ? smufl::kBassClef8vb : smufl::kBassClef);
        drawGlyph(painter, {staff::kClefX * s, st.top + (treble ? 2.95 : 2.0) * s}, clef, 3.0 * s);

        const auto positions = staff::keySignaturePositions(st.clef, key > 0);
        for (int i = 0; i < signs; ++i) {
            const double x = (staff::kKeySignatureX + i * staff::kKeySignatureStep) * s;
            const double y = st.top + 2.0 * s - positions[static_cast<std::size_t>(i)] * s / 2.0;
            drawGlyph(painter, {x, y}, key > 0 ? smufl::kSharp : smufl::kFlat, 2.0 * s);
        }
    }
}

void ScoreWidget::drawNote(QPainter& painter, const staff::Placement& p, double x, const QColor& colour) const
{
    const int q = p.written();
    const double y = noteY(p);
    const double top = staffTop(p.clef);

    QPen ledger(palette().color(QPalette::Text), std::max(s / 14.0, 1.0), Qt::SolidLine, Qt::SquareCap);
    painter.setPen(ledger);
    for (const int line : staff::ledgerLines(q)) {
        const double ly = top + 2.0 * s - line * s / 2.0;
        painter.drawLine(QPointF(x - 0.7 * s, ly), QPointF(x + 0.7 * s, ly));
    }

    // x is the note's centre: the glyph's origin is at the left of its head.
    const QFont font = musicFont(4.0 * s);
    const QString glyph = smufl::text(q < 0 ? smufl::kNoteStemUp : smufl::kNoteStemDown);
    const QFontMetricsF metrics(font);
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(QPointF(x - metrics.horizontalAdvance(glyph) / 2.0, y), glyph);
    if (p.accidental)
        painter.drawText(QPointF(x - 25.0 / 14.0 * s, y), smufl::text(smufl::accidental(*p.accidental)));
    if (p.ottava != 0)
        drawOttava(painter, p, x, y, colour);
}

void ScoreWidget::drawOttava(QPainter& painter, const staff::Placement& p, double x, double y,
                             const QColor& colour) const
{
    const QFont font = musicFont(4.0 * s);
    const QString glyph = smufl::text(smufl::ottava(p.ottava));
    const QRectF box = QFontMetricsF(font).tightBoundingRect(glyph);
    const double t = box.top();
    const double h = box.height();
    const double top = staffTop(p.clef);
    const double baseline = p.ottava > 0 ? std::max(-t, std::min(y - 0.5 * s, top) - s - (t + h))
                                         : std::min(height() - (t + h), std::max(y + 0.5 * s, top + 4.0 * s) + s - t);
    const double glyphX = x - 0.5 * s;
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(QPointF(glyphX, baseline), glyph);

    const double right = box.left() + box.width();
    const double lineY = baseline + t + h / 2.0;
    const double lineEnd = x + std::max(right / s + 0.9, 2.5) * s;
    QPen dashed(colour, std::max(s / 14.0, 1.0), Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(QPointF(glyphX + right + 0.4 * s, lineY), QPointF(lineEnd, lineY));
    QPen solid(colour, std::max(s / 14.0, 1.0));
    painter.setPen(solid);
    painter.drawLine(QPointF(lineEnd, lineY), QPointF(lineEnd, lineY + (p.ottava > 0 ? 0.75 : -0.75) * s));
}

void ScoreWidget::drawSequence(QPainter& painter, const staff::Frame& frame, const QColor& foreground) const
{
    const int count = static_cast<int>(sequence.size());
    const int slotCount = staff::visibleSlots(frame, s);
    const double slotWidth = staff::kSlotSpaces * s;
    const bool scrolls = slotCount < count;
    const int resting = scrolls ? staff::restingScroll(static_cast<int>(sequencePosition), slotCount, count) : 0;
    const double scrollNow =
        scrolls && scroll->state() == QAbstractAnimation::Running ? scroll->currentValue().toDouble() : resting;
    const double firstX = scrolls ? frame.noteAreaLeft
                                  : frame.noteAreaLeft +
                                        ((frame.noteAreaRight - frame.noteAreaLeft) - (count - 1) * slotWidth) / 2.0;
    auto slotX = [&](double i) { return firstX + (i - (scrolls ? scrollNow : 0.0)) * slotWidth; };

    painter.save();
    if (scrolls)
        painter.setClipRect(QRectF(QPointF(staff::kNoteAreaStart * s + staff::kMarginSpaces * s, 0.0),
                                   QPointF(frame.lineRight, height())));
    for (int i = 0; i < count; ++i) {
        const staff::Placement& p = sequence[static_cast<std::size_t>(i)];
        if (p.hidden)
            continue;
        QColor colour = i < static_cast<int>(sequencePosition) ? kPlayedColour : foreground;
        double alpha = i > static_cast<int>(sequencePosition) ? kUpcomingAlpha : 1.0;
        if (scrolls)
            alpha = staff::edgeAlpha(alpha, i - scrollNow, slotCount, i == 0, i == count - 1);
        if (alpha <= 0.0)
            continue;
        colour.setAlphaF(static_cast<float>(alpha));
        drawNote(painter, p, slotX(i), colour);
    }
    painter.restore();

    if (sequencePosition >= sequence.size())
        return;
    // The marker stays under the current slot's resting place, not the animated one.
    const double x = scrolls ? frame.noteAreaLeft + (double(sequencePosition) - resting) * slotWidth
                             : firstX + double(sequencePosition) * slotWidth;
    const staff::Placement& current = sequence[sequencePosition];
    const double bottom = staffTop(current.clef) + 4.0 * s;
    const double apexY = current.hidden ? staves.back().top + 4.0 * s + 1.5 * s
                                        : std::max(noteY(current) + 0.5 * s, bottom) + 1.5 * s;
    const double apexX = x + 0.6 * s - 0.6 * s; // under the note's centre
    QPainterPath marker;
    marker.moveTo(apexX, apexY);
    marker.lineTo(apexX - 0.4 * s, apexY + 0.8 * s);
    marker.lineTo(apexX + 0.4 * s, apexY + 0.8 * s);
    marker.closeSubpath();
    painter.fillPath(marker, foreground);

    if (answer)
        drawNote(painter, *answer, x, answerColour);
}
