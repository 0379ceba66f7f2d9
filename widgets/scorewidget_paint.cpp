// Drawing the staff: lines, clefs, key signature, notes with their accidentals, ledger lines
// and ottava marks, and the scrolling sequence.

#include "widgets/engraving.h"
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

void ScoreWidget::drawGlyph(QPainter& painter, QPointF origin, char16_t codePoint,
                            double pixelSize) const
{
    painter.setFont(musicFont(pixelSize));
    painter.drawText(origin, smufl::text(codePoint));
}

// Positions count half spaces up from the middle line, which lies two spaces below the staff's
// top, while y grows downwards: 4 is the top line, 0 the middle one and -4 the bottom one.
double ScoreWidget::noteY(const staff::Placement& p) const
{
    return staffTop(p.clef) + 2.0 * spaceSize - p.written() * spaceSize / 2.0;
}

// Draws the staves first so that notes lie over them. A sequence takes the whole note area,
// otherwise question and answer stand side by side.
void ScoreWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawStaves(painter);
    if (fontFamily.isEmpty())
        return;

    const QColor foreground = darkScheme ? Qt::white : Qt::black;
    const staff::Frame frame = staff::frameFor(width(), spaceSize, ottavaExtent);
    if (!sequence.empty()) {
        if (written && written->meter)
            drawTimeSignature(painter);
        drawSequence(painter, frame, foreground);
        return;
    }
    // The gap between question and answer shrinks when the note area is narrower than the usual
    // spacing.
    const double c =
        std::min(staff::kNoteSpacingSpaces * spaceSize, frame.noteAreaRight - frame.noteAreaLeft);
    // Centres the pair: at a width of 400 and a gap of 100 the question is at 150 and the answer
    // at 250, if the note area reaches that far. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow.
    const double questionX = std::clamp(width() / 2.0 - c / 2.0, frame.noteAreaLeft,
                                        std::max(frame.noteAreaLeft, frame.noteAreaRight - c));
    if (answer)
        drawNote(painter, *answer, questionX + c, answerColour);
    if (question)
        drawNote(painter, *question, questionX, foreground);
}

void ScoreWidget::drawStaves(QPainter& painter) const
{
    const staff::Frame frame = staff::frameFor(width(), spaceSize, ottavaExtent);
    // Lines thicken with the staff but stay at least one pixel: a space of 28 gives 2 pixels.
    QPen pen(palette().color(QPalette::Text), std::max(spaceSize / 14.0, 1.0), Qt::SolidLine,
             Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    if (rhythmLine) {
        // One line, the first staff's middle one, and the percussion clef on it.
        const double y = staves.front().top + 2.0 * spaceSize;
        painter.drawLine(QPointF(frame.lineLeft, y), QPointF(frame.lineRight, y));
        if (!fontFamily.isEmpty()) {
            painter.setPen(palette().color(QPalette::Text));
            drawGlyph(painter, {staff::kClefX * spaceSize, y}, smufl::kPercussionClef,
                      4.0 * spaceSize);
        }
        return;
    }
    for (const auto& st : staves) {
        for (int k = 0; k < 5; ++k)
            painter.drawLine(QPointF(frame.lineLeft, st.top + k * spaceSize),
                             QPointF(frame.lineRight, st.top + k * spaceSize));
    }
    if (fontFamily.isEmpty())
        return;

    painter.setPen(palette().color(QPalette::Text));
    const int key = displayKey();
    // A key signature has at most seven signs, and the cap also bounds the index into positions
    // below.
    const int signs = std::min(std::abs(key), 7);
    for (const auto& st : staves) {
        const bool treble = st.clef == music::Clef::Treble;
        const char16_t clef =
            treble ? (isOctaveTransposed() ? smufl::kTrebleClef8vb : smufl::kTrebleClef)
                   : (isOctaveTransposed() ? smufl::kBassClef8vb : smufl::kBassClef);
        drawGlyph(painter, {staff::kClefX * spaceSize, st.top + (treble ? 2.95 : 2.0) * spaceSize},
                  clef, 3.0 * spaceSize);

        // The places depend on the clef and on sharps or flats, and are taken in order: a key of
        // -2 draws the first two flats. They count in half spaces from the middle line, as in
        // noteY.
        const auto positions = staff::keySignaturePositions(st.clef, key > 0);
        for (int i = 0; i < signs; ++i) {
            const double x = (staff::kKeySignatureX + i * staff::kKeySignatureStep) * spaceSize;
            const double y =
                st.top + 2.0 * spaceSize - positions[static_cast<std::size_t>(i)] * spaceSize / 2.0;
            drawGlyph(painter, {x, y}, key > 0 ? smufl::kSharp : smufl::kFlat, 2.0 * spaceSize);
        }
    }
}

// With no head given, the glyph brings its own stem: upwards below the middle line, downwards on
// it or above. Ledger lines come first, so the head is drawn over them.
void ScoreWidget::drawNote(QPainter& painter, const staff::Placement& p, double x,
                           const QColor& colour, bool withOttava, char16_t head) const
{
    const int q = p.written();
    const double y = noteY(p);
    const double top = staffTop(p.clef);

    // x is the glyph's origin, at the left of the head: accidentals and ottavas are placed from
    // it. Ledger lines are centred on the head itself.
    const QFont font = musicFont(4.0 * spaceSize);
    const QString glyph = smufl::text(head != 0 ? head
                                      : q < 0   ? smufl::kNoteStemUp
                                                : smufl::kNoteStemDown);
    const double headCentre = x + QFontMetricsF(font).horizontalAdvance(glyph) / 2.0;
    QPen ledger(palette().color(QPalette::Text), std::max(spaceSize / 14.0, 1.0), Qt::SolidLine,
                Qt::SquareCap);
    painter.setPen(ledger);
    for (const int line : staff::ledgerLines(q)) {
        const double ly = top + 2.0 * spaceSize - line * spaceSize / 2.0;
        painter.drawLine(QPointF(headCentre - 0.7 * spaceSize, ly),
                         QPointF(headCentre + 0.7 * spaceSize, ly));
    }

    // Text is drawn with the pen, which still has the ledger lines' colour, so it has to be set
    // again.
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(QPointF(x, y), glyph);
    // The offset is 25 pixels at a space of 14 and scales with the staff.
    if (p.accidental)
        painter.drawText(QPointF(x - 25.0 / 14.0 * spaceSize, y),
                         smufl::text(smufl::accidental(*p.accidental)));
    if (p.ottava != 0 && withOttava)
        drawOttava(painter, p, x, x, y, colour);
}

// Draws the mark, a dashed line and a hook at its end, above the staff for a positive ottava and
// below it for a negative one. For a run, y has to be that of the head farthest out, or the
// bracket could cross it.
void ScoreWidget::drawOttava(QPainter& painter, const staff::Placement& p, double x, double lastX,
                             double y, const QColor& colour) const
{
    const QFont font = musicFont(4.0 * spaceSize);
    const QString glyph = smufl::text(smufl::ottava(p.ottava));
    const QRectF box = QFontMetricsF(font).tightBoundingRect(glyph);
    // The box is measured from the baseline with y downwards, so t is negative for a glyph that
    // rises above it, and t + h is the glyph's bottom.
    const double t = box.top();
    const double h = box.height();
    const double top = staffTop(p.clef);
    // Above, the glyph's bottom is put one space over the head or the top line, whichever is
    // higher; the outer max keeps its top inside the widget. With t -20, h 20, a space of 10, top
    // 60 and y 50, the head's edge is 45 and the baseline 35. Below, the same is mirrored, with
    // the outer min keeping the glyph above the widget's lower edge.
    const double baseline =
        p.ottava > 0
            ? std::max(-t, std::min(y - 0.5 * spaceSize, top) - spaceSize - (t + h))
            : std::min(height() - (t + h),
                       std::max(y + 0.5 * spaceSize, top + 4.0 * spaceSize) + spaceSize - t);
    const double glyphX = x - 0.5 * spaceSize;
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(QPointF(glyphX, baseline), glyph);

    const double right = box.left() + box.width();
    const double lineY = baseline + t + h / 2.0;
    // The line has to clear the mark itself and reach 1.6 spaces past the last note's origin. For
    // a single note lastX equals x, so the first term decides.
    const double lineEnd =
        std::max(x + std::max(right / spaceSize + 0.9, 2.5) * spaceSize, lastX + 1.6 * spaceSize);
    QPen dashed(colour, std::max(spaceSize / 14.0, 1.0), Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(QPointF(glyphX + right + 0.4 * spaceSize, lineY), QPointF(lineEnd, lineY));
    QPen solid(colour, std::max(spaceSize / 14.0, 1.0));
    painter.setPen(solid);
    // The hook turns towards the staff: down from a bracket above, up from one below.
    painter.drawLine(QPointF(lineEnd, lineY),
                     QPointF(lineEnd, lineY + (p.ottava > 0 ? 0.75 : -0.75) * spaceSize));
}

// Works out the slots' geometry in one place, so that notes, brackets and rhythm items drawn from
// it line up. The scroll matters only when there are more slots than fit.
ScoreWidget::SlotFrame ScoreWidget::slotFrame(const staff::Frame& frame) const
{
    SlotFrame f;
    const int count = slotTotal();
    f.slotCount = staff::visibleSlots(frame, spaceSize);
    f.slotWidth = staff::kSlotSpaces * spaceSize;
    f.scrolls = f.slotCount < count;
    f.resting =
        f.scrolls
            ? staff::restingScroll(static_cast<int>(std::lround(slotOfNote(sequencePosition))),
                                   f.slotCount, count)
            : 0;
    // While the animation runs its value is between two resting places, so it may be a fraction of
    // a slot.
    f.scrollNow = f.scrolls && scroll->state() == QAbstractAnimation::Running
                      ? scroll->currentValue().toDouble()
                      : f.resting;
    // Slots that all fit are centred by the distance from first to last: 4 slots of 50 pixels span
    // 150, so in an area of 350 the first is 100 from the left. A scrolling row starts at the left
    // edge.
    f.firstX =
        f.scrolls
            ? frame.noteAreaLeft
            : frame.noteAreaLeft +
                  ((frame.noteAreaRight - frame.noteAreaLeft) - (count - 1) * f.slotWidth) / 2.0;
    if (!f.scrolls)
        f.scrollNow = 0.0;
    return f;
}

std::optional<QColor> ScoreWidget::sequenceColour(std::size_t note, double slot, double scrollNow,
                                                  int slotCount, bool scrolls, bool firstSlot,
                                                  bool lastSlot, const QColor& foreground) const
{
    QColor colour = note < sequencePosition ? kPlayedColour : foreground;
    double alpha = note > sequencePosition ? kUpcomingAlpha : 1.0;
    // The slot's place in the window decides the fading: slot 6 at a scroll of 4 is at 2. The two
    // flags let the ends of the sequence be told from the edges of the window.
    if (scrolls)
        alpha = staff::edgeAlpha(alpha, slot - scrollNow, slotCount, firstSlot, lastSlot);
    // No colour tells the caller to skip the note altogether.
    if (alpha <= 0.0)
        return std::nullopt;
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

void ScoreWidget::drawSequence(QPainter& painter, const staff::Frame& frame,
                               const QColor& foreground) const
{
    const SlotFrame slotsNow = slotFrame(frame);
    const int slotCount = slotsNow.slotCount;
    const double slotWidth = slotsNow.slotWidth;
    const bool scrolls = slotsNow.scrolls;
    const double currentSlot = slotOfNote(sequencePosition);
    const int resting = slotsNow.resting;
    const double scrollNow = slotsNow.scrollNow;
    const double firstX = slotsNow.firstX;
    // Takes fractions, since bar lines add half slots: at a scroll of 3, slot 5.5 is two and a
    // half slot widths right of firstX.
    auto slotX = [&](double i) { return firstX + (i - (scrolls ? scrollNow : 0.0)) * slotWidth; };

    painter.save();
    // Holds until restore(), so the marker and the answer drawn after it are not cut.
    if (scrolls)
        painter.setClipRect(
            QRectF(QPointF(frame.sequenceClipLeft, 0.0), QPointF(frame.lineRight, height())));
    if (written)
        drawRhythmItems(painter, slotsNow, foreground);
    // With a rhythm this loop does not run, as drawRhythmItems has drawn the notes. The ottavas
    // are left out here because the runs below share their brackets.
    for (std::size_t i = 0; !written && i < sequence.size(); ++i) {
        const staff::Placement& p = sequence[i];
        if (p.hidden)
            continue;
        if (const auto colour = sequenceColour(i, double(i), scrollNow, slotCount, scrolls, i == 0,
                                               i + 1 == sequence.size(), foreground))
            drawNote(painter, p, slotX(double(i)), *colour, false);
    }
    // One bracket for each run of notes under the same ottava, clear of its farthest head.
    for (const staff::OttavaRun& run : staff::ottavaRuns(sequence)) {
        const staff::Placement& first = sequence[run.first];
        // The farthest head is the one with the smallest y under a bracket above, and the largest
        // over a bracket below.
        double extreme = noteY(first);
        for (std::size_t i = run.first; i <= run.last; ++i)
            extreme = first.ottava > 0 ? std::min(extreme, noteY(sequence[i]))
                                       : std::max(extreme, noteY(sequence[i]));
        // The run's first note gives the whole bracket its colour, so it turns to the played
        // colour once that note is passed, even with others still to play.
        QColor colour = run.first < sequencePosition ? kPlayedColour : foreground;
        if (run.first > sequencePosition)
            colour.setAlphaF(static_cast<float>(kUpcomingAlpha));
        drawOttava(painter, first, slotX(slotOfNote(run.first)), slotX(slotOfNote(run.last)),
                   extreme, colour);
    }
    painter.restore();

    // The position may be one past the end when all is played. There is then no current note to
    // index, so neither marker nor answer is drawn.
    if (sequencePosition >= sequence.size())
        return;
    // The marker stays under the current slot's resting place, not the animated one.
    const double x = scrolls ? frame.noteAreaLeft + (currentSlot - resting) * slotWidth
                             : firstX + currentSlot * slotWidth;
    const staff::Placement& current = sequence[sequencePosition];
    // The marker goes 1.5 spaces under the bottom line or the head, whichever is lower. For a
    // hidden note it goes under the last staff instead, so that its height gives away neither
    // pitch nor clef.
    const double bottom = staffTop(current.clef) + 4.0 * spaceSize;
    // On a rhythm's one line, under the stems and beams that hang from it.
    const double apexY = rhythmLine ? noteY(current) + (engraving::kStemLength + 1.0) * spaceSize
                         : current.hidden
                             ? staves.back().top + 4.0 * spaceSize + 1.5 * spaceSize
                             : std::max(noteY(current) + 0.5 * spaceSize, bottom) + 1.5 * spaceSize;
    const double apexX = x + 0.6 * spaceSize; // under the head
    // A triangle pointing up at the head: y grows downwards, so the apex has the smallest y.
    QPainterPath marker;
    marker.moveTo(apexX, apexY);
    marker.lineTo(apexX - 0.4 * spaceSize, apexY + 0.8 * spaceSize);
    marker.lineTo(apexX + 0.4 * spaceSize, apexY + 0.8 * spaceSize);
    marker.closeSubpath();
    painter.fillPath(marker, foreground);

    // Uses the marker's x, so the answer stands still while the sequence slides to it, and is
    // drawn last, over the note asked for.
    if (answer)
        drawNote(painter, *answer, x, answerColour);
}
