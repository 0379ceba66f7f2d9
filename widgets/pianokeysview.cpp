/*
 * Lays out and paints a row of piano keys for a range of notes, and finds the key under a point.
 * keyRects() is the one source of geometry for both painting and hit testing, and relies on
 * listing white keys before black ones. Subclasses change the look through keyColour() and
 * drawOnKey(), which paintEvent() calls for each key.
 */
#include "widgets/pianokeysview.h"

#include "music/note.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kBlackWidth = 0.6;  // of a white key
constexpr double kBlackHeight = 0.6; // of the height
constexpr double kCornerRadius = 3.0;

} // namespace

PianoKeysView::PianoKeysView(QWidget* parent) : QWidget(parent) {}

void PianoKeysView::setRange(int low, int high)
{
    if (low == lowest && high == highest)
        return;
    lowest = low;
    // A high end below the low one leaves a single note.
    highest = std::max(low, high);
    update();
}

// Zero or less means no limit.
void PianoKeysView::setMaxWhiteKeyWidth(double width)
{
    maxWhiteKeyWidth = width;
    update();
}

bool PianoKeysView::isBlack(int note)
{
    return music::isBlackKey(note);
}

std::vector<std::pair<int, QRectF>> PianoKeysView::keyRects() const
{
    int whiteCount = 0;
    for (int n = lowest; n <= highest; ++n)
        whiteCount += !isBlack(n);
    // A range of one black key has no white key to measure by; it yields no keys and avoids a
    // division by zero.
    if (whiteCount == 0)
        return {};
    double keyWidth = width() / static_cast<double>(whiteCount);
    double left = 0.0;
    if (maxWhiteKeyWidth > 0.0 && keyWidth > maxWhiteKeyWidth) {
        keyWidth = maxWhiteKeyWidth;
        // Centres the row when the limit leaves room: seven white keys limited to 40 in a width of
        // 700 start at 210.
        left = (width() - whiteCount * keyWidth) / 2.0;
    }
    std::vector<std::pair<int, QRectF>> whites, blacks;
    int white = 0;
    for (int n = lowest; n <= highest; ++n) {
        if (!isBlack(n)) {
            whites.emplace_back(n, QRectF(left + white * keyWidth, 0.0, keyWidth, height()));
            ++white;
        } else {
            // Centred on the boundary between its neighbouring white keys.
            const double boundary = left + white * keyWidth;
            const double w = kBlackWidth * keyWidth;
            blacks.emplace_back(n, QRectF(boundary - w / 2.0, 0.0, w, kBlackHeight * height()));
        }
    }
    whites.insert(whites.end(), blacks.begin(), blacks.end());
    return whites;
}

std::optional<int> PianoKeysView::noteAt(const QPointF& point) const
{
    // Searched backwards, since a black key overlaps the white ones beside it and must win.
    const auto keys = keyRects();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) // black keys were added last
        if (key->second.contains(point))
            return key->first;
    return std::nullopt;
}

QColor PianoKeysView::keyColour(int note) const
{
    return isBlack(note) ? kBlackKey : kWhiteKey;
}

// An override should restore the painter's brush, or the next key's outline would be filled with
// it.
void PianoKeysView::drawOnKey(QPainter&, int, const QRectF&) const {}

void PianoKeysView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [note, rect] : keyRects()) {
        QPainterPath key;
        // Inset by half the pen's width, so the outline stays inside the key.
        key.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        painter.fillPath(key, keyColour(note));
        painter.setPen(QPen(kOutline, 1.0));
        painter.drawPath(key);
        drawOnKey(painter, note, rect);
    }
}
