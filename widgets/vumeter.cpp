/*
 * Shows an input level as a bar and sorts what it sees into one of five states. Samples become RMS
 * and peak decibels in setSamples, and setLevels moves the bar, notes clips and near misses by
 * time, then lets updateState choose the state. setFloor supplies the noise floor and threshold;
 * until it is called, near misses and the noise states cannot arise. Held states run out only when
 * a later call reaches updateState, as no timer runs here.
 */
#include "widgets/vumeter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kRed(214, 48, 49);
const QColor kAmber(230, 150, 0);
constexpr double kDimmedOpacity = 0.35;

float toDb(double linear)
{
    // The lower bound keeps log10 away from zero: silence gives -180 dB, which setLevels clamps to
    // -60.
    return static_cast<float>(20.0 * std::log10(std::max(1e-9, linear)));
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

} // namespace

VuMeter::VuMeter(QWidget* parent) : QWidget(parent)
{
    clock.start();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Input level"));
    // Set here because updateState returns early while the state stays Normal.
    setToolTip(toolTipFor(Normal));
}

QSize VuMeter::sizeHint() const
{
    return {180, 16};
}

QSize VuMeter::minimumSizeHint() const
{
    return {80, 12};
}

qint64 VuMeter::nowMs() const
{
    return clockOverride ? clockOverride() : clock.elapsed();
}

QString VuMeter::toolTipFor(LevelState state)
{
    switch (state) {
    case Normal:
        return tr("Input level. Notes register once the bar passes the first marker. Keep it below "
                  "the second, or the input may clip.");
    case TooQuiet:
        return tr("Input too quiet to register. Play a little louder, move closer to the "
                  "microphone, or raise the input level.");
    case Clipping:
        return tr(
            "Input is clipping. Reduce the microphone input level in your system sound settings.");
    case NoisyInput:
        return tr("Background noise is very loud. Reduce the microphone input level in your system "
                  "sound settings.");
    case NoisyBackground:
        return tr("Background noise is high, so quiet notes may not register. Built-in laptop "
                  "microphones often are: turn off any microphone boost in your system sound "
                  "settings, or try a USB microphone.");
    }
    return {};
}

void VuMeter::setSamples(std::span<const float> samples)
{
    if (samples.empty()) {
        setLevels(kBottomDb, kBottomDb);
        return;
    }
    double sum = 0.0;
    float peak = 0.0f;
    for (const float x : samples) {
        sum += double(x) * double(x);
        peak = std::max(peak, std::abs(x));
    }
    setLevels(toDb(std::sqrt(sum / double(samples.size()))), toDb(peak));
}

void VuMeter::setLevels(float rmsDb, float peakDb)
{
    const qint64 now = nowMs();
    // A clock that steps back counts as no time passed, so the bar cannot jump up. After 500 ms
    // the bar may have fallen by 12 dB.
    const qint64 dt = std::max<qint64>(0, now - lastUpdateMs);
    lastUpdateMs = now;
    const float clamped = std::clamp(rmsDb, kBottomDb, 0.0f);
    // The bar rises at once and falls at 24 dB a second.
    level = std::max(kBottomDb, std::max(level - kFallDbPerSecond * float(dt) / 1000.0f, clamped));
    // While dimmed the bar still moves, but no new clip or near miss is recorded. The tracker gets
    // the level just measured, not the slowly falling bar, which would hide the end of a note.
    if (!dimmed) {
        if (peakDb >= kBottomDb && std::min(peakDb, 0.0f) >= kClipDb)
            lastClipMs = now;
        trackQuietEvents(clamped, now);
    }
    updateState(now);
    update();
}

float VuMeter::nearMissDb() const
{
    return floor + (threshold - floor) / 2.0f;
}

// With the floor at -60 and the threshold at -40 the middle is -50: an event opens above -50,
// closes below -52, and counts if its peak was at least -47 but under -40. The 2 dB gap keeps a
// wavering level from splitting one note into several events. The near miss is stamped when the
// event closes, so its hold time starts there.
void VuMeter::trackQuietEvents(float db, qint64 now)
{
    // A near miss: a note that rose clearly above the floor but stayed under the threshold.
    if (!floorKnown) {
        inEvent = false;
        return;
    }
    const float mid = nearMissDb();
    if (inEvent) {
        eventPeakDb = std::max(eventPeakDb, db);
        if (db < mid - 2.0f) {
            inEvent = false;
            if (eventPeakDb >= mid + 3.0f && eventPeakDb < threshold)
                lastNearMissMs = now;
        }
    } else if (db > mid) {
        inEvent = true;
        eventPeakDb = db;
    }
}

// The order of the tests is the priority: a recent clip hides all else, and a near miss hides the
// milder background warning. A time of -1 means it has not happened.
void VuMeter::updateState(qint64 now)
{
    LevelState next = Normal;
    if (lastClipMs >= 0 && now - lastClipMs < kHoldMs)
        next = Clipping;
    else if (floorKnown && floor > kNoisyInputDb)
        next = NoisyInput;
    else if (lastNearMissMs >= 0 && now - lastNearMissMs < kHoldMs)
        next = TooQuiet;
    else if (noisyLatch)
        next = NoisyBackground;
    if (next == current)
        return;
    // The state and tool tip are updated before the signal, so a slot that calls state() sees the
    // new value.
    current = next;
    setToolTip(toolTipFor(current));
    emit levelStateChanged(current);
}

void VuMeter::setFloor(float floorDb, float thresholdDb)
{
    const bool changed =
        !floorKnown || std::abs(floorDb - floor) > 0.1f || std::abs(thresholdDb - threshold) > 0.1f;
    floor = floorDb;
    threshold = thresholdDb;
    floorKnown = true;
    // The latch has two limits: a floor of -39 sets it, -41 leaves it as it was, and -42 clears
    // it.
    noisyLatch = noisyLatch ? floorDb > kNoisyClearDb : floorDb > kNoisySetDb;
    // Changes of up to 0.1 dB are stored but cause no repaint here; the next setLevels picks them
    // up.
    if (!changed)
        return;
    updateState(nowMs());
    update();
}

void VuMeter::setDimmed(bool on)
{
    if (on == dimmed)
        return;
    dimmed = on;
    // Drops a half-seen note, since its end would go unnoticed while dimmed.
    inEvent = false;
    update();
}

// Forgets the floor and past events but leaves the dimming alone. The times must be cleared before
// updateState, which then settles on Normal and signals if that is a change.
void VuMeter::reset()
{
    level = kBottomDb;
    floorKnown = noisyLatch = inEvent = false;
    eventPeakDb = kBottomDb;
    lastClipMs = lastNearMissMs = -1;
    updateState(nowMs());
    update();
}

float VuMeter::dbToX(float db, const QRectF& rect) const
{
    // Maps -60..0 dB to 0..1 and pins values outside to the ends: -12 gives 0.8 of the width.
    const double f = db < kBottomDb ? 0.0 : (std::min(db, 0.0f) - kBottomDb) / -kBottomDb;
    return static_cast<float>(rect.left() + f * rect.width());
}

void VuMeter::changeEvent(QEvent* event)
{
    // Colours are read from the palette at each paint, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

void VuMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = dimmed ? kDimmedOpacity : 1.0;
    const QColor text = palette().color(QPalette::WindowText);
    const QColor window = palette().color(QPalette::Window);
    // Dimming hides a warning without clearing it. NoisyBackground raises no alarm colour; only
    // the tool tip and the signal tell of it.
    const LevelState drawn = dimmed ? Normal : current;
    const QColor accent = drawn == Clipping || drawn == NoisyInput ? kRed : kAmber;
    const bool alarm = drawn == TooQuiet || drawn == Clipping || drawn == NoisyInput;

    const QRectF outline = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.setPen(QPen(alarm ? accent : withAlpha(text, 0.45 * s), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 2, 2);

    const QRectF inner = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.setPen(Qt::NoPen);
    if (floorKnown) {
        const QRectF below(inner.left(), inner.top(), dbToX(floor, inner) - inner.left(),
                           inner.height());
        painter.fillRect(below,
                         drawn == NoisyInput ? withAlpha(kRed, 0.35) : withAlpha(text, 0.12 * s));
    }
    const float hotX = dbToX(kHotDb, inner);
    painter.fillRect(QRectF(hotX, inner.top(), inner.right() - hotX, inner.height()),
                     drawn == Clipping ? withAlpha(kRed, 0.35) : withAlpha(text, 0.12 * s));

    painter.setPen(QPen(withAlpha(text, 0.25 * s), 1.0));
    for (const float tick : {-50.0f, -40.0f, -30.0f, -20.0f, -10.0f}) {
        const double x = dbToX(tick, inner);
        painter.drawLine(QPointF(x, inner.top()), QPointF(x, inner.bottom()));
    }
    if (level > kBottomDb) {
        const QRectF bar(inner.left(), inner.top(), dbToX(level, inner) - inner.left(),
                         inner.height());
        painter.fillRect(bar, alarm ? accent : withAlpha(text, 0.7 * s));
    }

    // The wide line in the window colour goes under the thin one, so the marker stands out even
    // over the bar. Markers are therefore drawn last.
    auto marker = [&](float db) {
        const double x = dbToX(db, inner);
        painter.setPen(QPen(withAlpha(window, s), 3.0));
        painter.drawLine(QPointF(x, inner.top() - 1), QPointF(x, inner.bottom() + 1));
        painter.setPen(QPen(withAlpha(text, s), 1.0));
        painter.drawLine(QPointF(x, inner.top() - 1), QPointF(x, inner.bottom() + 1));
        QPainterPath foot;
        foot.moveTo(x - 2, inner.bottom() + 4);
        foot.lineTo(x + 2, inner.bottom() + 4);
        foot.lineTo(x, inner.bottom());
        foot.closeSubpath();
        painter.fillPath(foot, withAlpha(text, s));
    };
    if (floorKnown)
        marker(threshold);
    marker(kHotDb);
}
