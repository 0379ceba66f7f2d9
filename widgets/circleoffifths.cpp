/*
 * Draws a clickable circle of thirteen key signatures and reports the key chosen. The angles in
 * kSectors and the radii from geometry() place every shape and label, and ring() serves both
 * painting and hit testing, so the two always agree. Mouse events go through regionAt() to a
 * sector index, which select() turns into a fifths value, stores and signals. The selection is
 * kept as fifths but the hover as a sector index, so -1 means one flat in the first and no sector
 * in the second.
 */
#include "widgets/circleoffifths.h"

#include "resources/resources.h"
#include "widgets/smuflglyphs.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

struct Sector
{
    int fifths;
    double start; // degrees counter-clockwise from 3 o'clock
    double sweep; // negative: clockwise
};

// Each row must start where the one before ends, as 105 - 30 = 75, and the sweeps must add up to
// 360, here eleven of 30 and two of 15. Row 0 is centred on 90, straight up; the two halves meet
// at -90, straight down.
constexpr std::array<Sector, 13> kSectors = {{
    {0, 105, -30},
    {1, 75, -30},
    {2, 45, -30},
    {3, 15, -30},
    {4, -15, -30},
    {5, -45, -30},
    {6, -75, -15},
    {-6, -90, -15},
    {-5, -105, -30},
    {-4, -135, -30},
    {-3, -165, -30},
    {-2, -195, -30},
    {-1, -225, -30},
}};
// Indexed by fifths + 6.
constexpr std::array<const char16_t*, 13> kMajor = {
    u"G\u266D", u"D\u266D", u"A\u266D", u"E\u266D", u"B\u266D", u"F",      u"C",
    u"G",       u"D",       u"A",       u"E",       u"B",       u"F\u266F"};
// Shares kMajor's index, so a pair has one signature: index 6 gives C and a, three flats at index
// 3 give E♭ and c.
constexpr std::array<const char16_t*, 13> kMinor = {
    u"e\u266D", u"b\u266D", u"f",       u"c",       u"g",       u"d",      u"a",
    u"e",       u"b",       u"f\u266F", u"c\u266F", u"g\u266F", u"d\u266F"};
// Half-line steps above the staff's bottom line, in the order the accidentals are written.
constexpr std::array<int, 6> kSharpSteps = {8, 5, 9, 6, 3, 7};
// Even steps lie on a line and odd ones in a space: the first flat, at 4, is on the middle line.
constexpr std::array<int, 6> kFlatSteps = {4, 7, 3, 6, 2, 5};

bool isHalf(int sector)
{
    return std::abs(kSectors[static_cast<std::size_t>(sector)].sweep) < 20;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

CircleOfFifthsWidget::CircleOfFifthsWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering would not show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(tr("Circle of fifths"));
    const int id = QFontDatabase::addApplicationFont(resources::kMusicFont);
    // A font that fails to load gives a negative id; the family is then asked for by name, which
    // works if it is installed.
    const QStringList families =
        id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    musicFamily = families.isEmpty() ? QStringLiteral("Bravura") : families.front();
}

// Throws for an index outside 0 to 12, so the mouse handlers test for -1 first.
int CircleOfFifthsWidget::sectorFifths(int sector)
{
    return kSectors.at(static_cast<std::size_t>(sector)).fifths;
}

void CircleOfFifthsWidget::setSelectedFifths(int fifths)
{
    const int clamped = std::clamp(fifths, -6, 6);
    if (clamped == selected)
        return;
    selected = clamped;
    update();
}

// Recomputed from the current size on each call, so nothing needs refreshing on a resize. A 591 by
// 471 widget gives e = 469 and r1 = 234.5.
CircleOfFifthsWidget::Geometry CircleOfFifthsWidget::geometry() const
{
    Geometry g;
    g.centre = QPointF(width() / 2.0, height() / 2.0);
    // The 2 pixels leave room for the outline at the circle's edge.
    g.e = std::min(width(), height()) - 2.0;
    g.r1 = 0.5 * g.e;
    g.r2 = 0.35 * g.e;
    g.r3 = 0.24 * g.e;
    g.r4 = 0.15 * g.e;
    return g;
}

// Runs along the outer arc, then back along the inner one with the sweep negated; arcTo() adds the
// first straight side and closeSubpath() the second. For sector 0 that is 105 to 75 outside, then
// 75 to 105 inside.
QPainterPath CircleOfFifthsWidget::ring(const Geometry& g, int sector, double outer,
                                        double inner) const
{
    const Sector& s = kSectors[static_cast<std::size_t>(sector)];
    const QRectF big(g.centre.x() - outer, g.centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF small(g.centre.x() - inner, g.centre.y() - inner, 2 * inner, 2 * inner);
    QPainterPath path;
    path.arcMoveTo(big, s.start);
    path.arcTo(big, s.start, s.sweep);
    path.arcTo(small, s.start + s.sweep, -s.sweep);
    path.closeSubpath();
    return path;
}

QPointF CircleOfFifthsWidget::onMidAngle(const Geometry& g, int sector, double radius) const
{
    const Sector& s = kSectors[static_cast<std::size_t>(sector)];
    const double theta = radians(s.start + s.sweep / 2);
    // The sine is subtracted because angles grow counter-clockwise while y grows downwards.
    return {g.centre.x() + radius * std::cos(theta), g.centre.y() - radius * std::sin(theta)};
}

QPointF CircleOfFifthsWidget::sectorCentre(int sector) const
{
    const Geometry g = geometry();
    return onMidAngle(g, sector, (g.r2 + g.r3) / 2);
}

int CircleOfFifthsWidget::regionAt(QPointF point) const
{
    const Geometry g = geometry();
    for (int i = 0; i < static_cast<int>(kSectors.size()); ++i) {
        // Tests all three bands at once; the centre disc and the corners belong to no sector.
        if (ring(g, i, g.r1, g.r4).contains(point))
            return i;
    }
    return -1;
}

void CircleOfFifthsWidget::select(int sector)
{
    const int fifths = sectorFifths(sector);
    if (fifths == selected)
        return;
    // Stored before the signal, so a slot that reads selectedFifths() gets the new key. Choosing
    // the current key again signals nothing.
    selected = fifths;
    update();
    emit keySelected(fifths);
}

void CircleOfFifthsWidget::mousePressEvent(QMouseEvent* event)
{
    const int sector = regionAt(event->position());
    if (sector >= 0)
        select(sector);
}

void CircleOfFifthsWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int sector = regionAt(event->position());
    if (sector < 0)
        return;
    // The first press has normally selected the key already, so this does nothing then;
    // keyActivated is sent either way.
    select(sector);
    emit keyActivated(sectorFifths(sector));
}

void CircleOfFifthsWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int sector = regionAt(event->position());
    // Repaints only when the pointer crosses into another sector, not on each move.
    if (sector == hovered)
        return;
    hovered = sector;
    setCursor(sector >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// No move event comes from outside the widget, so the last highlight has to be cleared here.
void CircleOfFifthsWidget::leaveEvent(QEvent*)
{
    hovered = -1;
    unsetCursor();
    update();
}

void CircleOfFifthsWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const Geometry g = geometry();
    const QPalette& p = palette();
    const int majorSize = std::max(static_cast<int>(0.055 * g.e), 8);
    const int minorSize = std::max(static_cast<int>(0.042 * g.e), 7);
    const double rs = (g.r1 + g.r2) / 2, rMajor = (g.r2 + g.r3) / 2, rMinor = (g.r3 + g.r4) / 2;
    // Depth of the signature band; the name hides QWidget::width() from here on.
    const double width = g.r1 - g.r2;

    for (int i = 0; i < static_cast<int>(kSectors.size()); ++i) {
        const int fifths = kSectors[static_cast<std::size_t>(i)].fifths;
        const bool half = isHalf(i);
        QColor outer = p.color(QPalette::Base), middle = outer,
               inner = p.color(QPalette::AlternateBase);
        QColor text = p.color(QPalette::Text);
        // Selection wins over hover, so the selected sector looks the same under the pointer.
        if (fifths == selected) {
            outer = middle = p.color(QPalette::Highlight);
            inner = p.color(QPalette::Highlight).lighter(125);
            text = p.color(QPalette::HighlightedText);
        } else if (i == hovered) {
            outer = p.color(QPalette::Highlight);
            outer.setAlphaF(0.25f);
            middle = inner = outer;
        }
        painter.setPen(QPen(p.color(QPalette::Mid), 1));
        painter.setBrush(outer);
        painter.drawPath(ring(g, i, g.r1, g.r2));
        painter.setBrush(middle);
        painter.drawPath(ring(g, i, g.r2, g.r3));
        painter.setBrush(inner);
        painter.drawPath(ring(g, i, g.r3, g.r4));

        // A miniature treble staff with the key's accidentals.
        const double spacing = half ? std::min(width, 2 * rs * std::sin(radians(7.5))) * 0.9 / 8.1
                                    : std::min(width, 2 * rs * std::sin(radians(15))) * 0.9 / 7;
        const QPointF at = onMidAngle(g, i, rs);
        // In units of spacing, five accidentals need 5 * 1.1 + 1.5 = 7 and six need 8.1, the
        // divisors used above, so the fullest staff takes at most 90% of the room. The minimum of
        // 3 applies to none or one.
        const double staffWidth =
            std::max(std::abs(fifths) * 1.1 * spacing + 1.5 * spacing, 3 * spacing);
        const double left = at.x() - staffWidth / 2;
        // The staff is four spacings high, so this centres it on the band.
        const double bottom = at.y() + 2 * spacing;
        painter.setPen(QPen(text, std::max(0.1 * spacing, 0.6)));
        for (int line = 0; line < 5; ++line)
            painter.drawLine(QPointF(left, bottom - line * spacing),
                             QPointF(left + staffWidth, bottom - line * spacing));
        if (fifths != 0) {
            QFont glyphs(musicFamily);
            glyphs.setHintingPreference(QFont::PreferNoHinting);
            // In SMuFL fonts one em is four staff spaces, which ties the glyphs to the staff's
            // size.
            glyphs.setPixelSize(std::max(static_cast<int>(std::lround(4 * spacing)), 1));
            painter.setFont(glyphs);
            const QString glyph = QString(QChar(fifths > 0 ? smufl::kSharp : smufl::kFlat));
            const auto& steps = fifths > 0 ? kSharpSteps : kFlatSteps;
            for (int a = 0; a < std::abs(fifths); ++a)
                painter.drawText(QPointF(left + 0.75 * spacing + a * 1.1 * spacing,
                                         bottom - steps[static_cast<std::size_t>(a)] * spacing / 2),
                                 glyph);
        }

        QFont labelFont = font();
        // Half sectors get smaller text to fit their narrower wedge: a majorSize of 25 becomes 18.
        labelFont.setPixelSize(half ? std::max(static_cast<int>(0.75 * majorSize), 7) : majorSize);
        painter.setFont(labelFont);
        const QSizeF box(0.2 * g.e, 0.1 * g.e);
        auto centred = [&](double radius) {
            const QPointF c = onMidAngle(g, i, radius);
            return QRectF(c.x() - box.width() / 2, c.y() - box.height() / 2, box.width(),
                          box.height());
        };
        const auto index = static_cast<std::size_t>(fifths + 6);
        painter.drawText(centred(rMajor), Qt::AlignCenter, QString::fromUtf16(kMajor[index]));
        labelFont.setPixelSize(half ? std::max(static_cast<int>(0.75 * minorSize), 6) : minorSize);
        painter.setFont(labelFont);
        painter.drawText(centred(rMinor), Qt::AlignCenter, QString::fromUtf16(kMinor[index]));
    }
    // Painted last, so that the disc covers the inner edges of all sectors.
    painter.setPen(QPen(p.color(QPalette::Mid), 1));
    painter.setBrush(p.color(QPalette::Window));
    painter.drawEllipse(g.centre, g.r4, g.r4);
}
