/*
 * Draws a labelled ring on each key whose note is in the scale. setScaleMap replaces the list and
 * asks for a repaint; drawOnKey then looks its key up by MIDI number and sizes ring and text from
 * the key's rectangle.
 */
#include "widgets/scalekeyswidget.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOnBlack(0xE1, 0xE1, 0xE1);
const QColor kOnWhite(0x3C, 0x3C, 0x3C);
constexpr double kMaxKeyWidth = 34.0;

} // namespace

ScaleKeysWidget::ScaleKeysWidget(QWidget* parent) : PianoKeysView(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaxWhiteKeyWidth(kMaxKeyWidth);
}

void ScaleKeysWidget::setScaleMap(std::vector<ScaleNote> notes)
{
    scale = std::move(notes);
    update();
}

void ScaleKeysWidget::drawOnKey(QPainter& painter, int note, const QRectF& key) const
{
    // If a note is listed twice, the first entry wins.
    const auto found = std::find_if(scale.begin(), scale.end(),
                                    [note](const ScaleNote& n) { return n.midi == note; });
    if (found == scale.end())
        return;
    // The tighter side sets the radius: a key 34 wide and 84 high gives min(16.8, 13.6) = 13.6.
    const double r = std::min(0.2 * key.height(), 0.4 * key.width());
    const QPointF centre(key.x() + key.width() / 2.0,
                         key.y() + key.height() - r - 0.15 * key.width());
    const QColor colour = isBlack(note) ? kOnBlack : kOnWhite;

    QFont font = painter.font();
    font.setWeight(found->root ? QFont::Bold : QFont::Normal);
    font.setPixelSize(std::max(static_cast<int>(std::lround(1.05 * r)), 1));
    const double advance = QFontMetricsF(font).horizontalAdvance(found->label);
    // Text width grows with font size, so the size is scaled down in proportion: with r = 20, a
    // label 42 wide at 21 pixels drops to 17 to fit 34.
    if (advance > 1.7 * r)
        font.setPixelSize(std::max(static_cast<int>(std::lround(1.05 * r * 1.7 * r / advance)), 1));

    painter.save();
    const double penWidth = found->root ? std::max(0.22 * r, 2.5) : 1.25;
    painter.setPen(QPen(colour, penWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the ellipse, so half its width is taken off to keep the outer edge at r.
    painter.drawEllipse(centre, r - penWidth / 2.0, r - penWidth / 2.0);
    painter.setFont(font);
    painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2.0 * r, 2.0 * r), Qt::AlignCenter,
                     found->label);
    painter.restore();
}
