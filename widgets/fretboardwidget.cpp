/*
 * Paints a guitar or bass neck from state that the setters store. Each setter replaces or extends
 * its part and asks for a repaint; paintEvent() then takes the measures from layout() and draws in
 * layers, from the box's band at the back to the answer and the message in front. Strings are
 * counted from the lowest, which setNeck() makes true by sorting them, while the screen has the
 * highest on top, so Layout::y() turns the order round.
 */
#include "widgets/fretboardwidget.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Must stay in ascending order: the loops over it stop at the first fret beyond the neck.
constexpr std::array<int, 10> kInlays = {3, 5, 7, 9, 12, 15, 17, 19, 21, 24};
const QColor kPlayedDark(67, 160, 71);
const QColor kPlayedLight(0, 120, 0);

// "Eb" is shown "E♭" and "F#" "F♯"; the first letter is never replaced.
QString pretty(const QString& name)
{
    if (name.size() < 2)
        return name;
    QString rest = name.mid(1);
    rest.replace(QLatin1Char('b'), QChar(0x266D)).replace(QLatin1Char('#'), QChar(0x266F));
    return name.left(1) + rest;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

// The middle of a fret's space, where a finger goes: fret 3 is 2.5 fret widths past the nut. Fret
// 0 lies in the middle of the strip 0.8 of a fret wide to the left of the nut.
double FretboardWidget::Layout::x(int fretNumber) const
{
    return fretNumber == 0 ? left + 0.4 * fret : nut + (fretNumber - 0.5) * fret;
}

// With six strings, string 5 is at `highest` and string 0 five spacings below it.
double FretboardWidget::Layout::y(int string) const
{
    return highest + (strings - 1 - string) * spacing;
}

FretboardWidget::FretboardWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(tr("Fretboard"));
}

// Sorting puts the lowest string at index 0, which y() and the line widths in paintEvent() count
// on.
void FretboardWidget::setNeck(const fretboard::Neck& newNeck, int key)
{
    neck = newNeck;
    std::sort(neck.strings.begin(), neck.strings.end());
    keySignature = key;
    update();
}

// No value takes the band away.
void FretboardWidget::setBoxFrets(std::optional<fretboard::FretRange> frets)
{
    box = frets;
    update();
}

void FretboardWidget::setScaleMap(std::vector<ScaleNote> notes)
{
    scale = std::move(notes);
    update();
}

// Notes pile up until clearPlayedNotes() is called, unlike the answer, which each call replaces.
void FretboardWidget::addPlayedNote(const std::vector<fretboard::Position>& positions,
                                    const QString& label)
{
    // The colour of the theme in use when the note was played.
    played.push_back({positions, label, theme == ColourTheme::Dark ? kPlayedDark : kPlayedLight});
    update();
}

void FretboardWidget::clearPlayedNotes()
{
    played.clear();
    update();
}

void FretboardWidget::setAnswerNote(const std::vector<fretboard::Position>& positions,
                                    const QString& label, const QColor& colour)
{
    answer = Marked{positions, label, colour};
    update();
}

void FretboardWidget::clearAnswerNote()
{
    answer.reset();
    update();
}

void FretboardWidget::setMessage(const QString& text, const QColor& colour)
{
    messageText = text;
    messageColour = colour;
    update();
}

void FretboardWidget::clearMessage()
{
    messageText.clear();
    update();
}

// Notes already played keep the colour they were added with; the neck's lines and names follow the
// new theme at the next paint.
void FretboardWidget::setColourTheme(ColourTheme value)
{
    theme = value;
    update();
}

QColor FretboardWidget::foreground() const
{
    return theme == ColourTheme::Dark ? Qt::white : Qt::black;
}

FretboardWidget::Layout FretboardWidget::layout() const
{
    const QFontMetricsF metrics(font());
    const double h = metrics.height();
    Layout l;
    l.strings = static_cast<int>(neck.strings.size());
    l.top = 1.8 * h;
    l.left = metrics.horizontalAdvance(QStringLiteral("E\u266D")) + 16;
    // The extra 0.8 is the strip for open strings. At 760 pixels wide with `left` at 36 and 12
    // frets, a fret is 708 / 12.8 = 55.3 wide, the nut is at 80.25 and the last fret ends at 744,
    // 16 short of the edge.
    l.fret = (width() - l.left - 16) / (std::max(neck.maxFret, 1) + 0.8);
    l.nut = l.left + 0.8 * l.fret;
    const double usable = height() - l.top - 1.6 * h;
    // At least 2, so a neck without strings does not divide by zero. With 240 usable pixels, six
    // strings could lie 40 apart, but frets 55 wide hold them to 0.55 * 55 = 30.25. The inner max
    // keeps clamp's upper bound from falling below its lower one, which would be undefined.
    const int n = std::max(l.strings, 2);
    // Strings as far apart as the room allows, up to a real neck's proportion to its frets, so
    // a large window shows a larger neck rather than a band of empty space around it.
    l.spacing = std::clamp(usable / n, kLeastStringSpacing,
                           std::max(kLeastStringSpacing, kMostSpacingPerFret * l.fret));
    // Shares out what the strings leave over: five gaps of 30.25 take 151.25 of 240, so the
    // highest string starts 44.4 below the message band.
    l.highest = l.top + (usable - (l.strings - 1) * l.spacing) / 2;
    return l;
}

// Sizes text for a dot: 1.05 radii high, and smaller if it would be wider than 1.7 radii. At
// radius 20 that is 21 pixels; a label measuring 50 wide is scaled by 34 / 50 to 14. The floor of
// 1 is there because Qt rejects a pixel size of 0.
QFont FretboardWidget::dotFont(double radius, const QString& text) const
{
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(1.05 * radius))));
    const double width = QFontMetricsF(f).horizontalAdvance(text);
    if (width > 1.7 * radius)
        f.setPixelSize(
            std::max(1, static_cast<int>(std::lround(1.05 * radius * radius * 1.7 / width))));
    return f;
}

void FretboardWidget::paintEvent(QPaintEvent*)
{
    // Without strings the highest string's index would be -1, so nothing is drawn, the message
    // included.
    if (neck.strings.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout();
    const QColor fg = foreground();
    const double lowestY = l.y(0);
    const double highestY = l.y(l.strings - 1);
    const double end = l.nut + neck.maxFret * l.fret;

    if (box) {
        // A box from fret 5 to 8 runs from the wire before fret 5, four widths past the nut, to
        // the wire of fret 8. One that starts at 0 takes in the open strings' strip.
        const double left = box->low == 0 ? l.left : l.nut + (box->low - 1) * l.fret;
        const double right = l.nut + box->high * l.fret;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(palette().color(QPalette::Highlight), 0.22));
        painter.drawRoundedRect(
            QRectF(left, highestY - l.spacing / 2, right - left, lowestY - highestY + l.spacing), 6,
            6);
    }

    const double inlayRadius = 0.18 * std::min(l.fret, l.spacing);
    const double centreY = (highestY + lowestY) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(fg, 0.22));
    for (const int fret : kInlays) {
        if (fret > neck.maxFret)
            break;
        const double x = l.x(fret);
        // The octave frets, 12 and 24, get two dots, a quarter of the neck's height above and
        // below its middle.
        if (fret % 12 == 0) {
            const double quarter = (lowestY - highestY) / 4;
            painter.drawEllipse(QPointF(x, centreY - quarter), inlayRadius, inlayRadius);
            painter.drawEllipse(QPointF(x, centreY + quarter), inlayRadius, inlayRadius);
        } else {
            painter.drawEllipse(QPointF(x, centreY), inlayRadius, inlayRadius);
        }
    }

    painter.setPen(QPen(withAlpha(fg, 0.45), 1.5));
    // Wire k closes the space of fret k. The nut stands where wire 0 would be and is drawn by
    // itself, thicker.
    for (int k = 1; k <= neck.maxFret; ++k)
        painter.drawLine(QPointF(l.nut + k * l.fret, highestY),
                         QPointF(l.nut + k * l.fret, lowestY));
    painter.setPen(QPen(fg, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(l.nut, highestY - 1), QPointF(l.nut, lowestY + 1));

    for (int s = 0; s < l.strings; ++s) {
        // Lower strings are thicker: on six strings, 2.5 pixels for string 0 down to 1 for string
        // 5.
        const double width = std::max(1.0, 1 + 0.3 * (l.strings - 1) - 0.3 * s);
        painter.setPen(QPen(fg, width));
        painter.drawLine(QPointF(l.left, l.y(s)), QPointF(end, l.y(s)));
        painter.setPen(fg);
        const QString name = pretty(QString::fromStdString(
            fretboard::openStringNote(neck.strings[static_cast<std::size_t>(s)], keySignature)));
        painter.drawText(QRectF(0, l.y(s) - l.spacing / 2, l.left - 10, l.spacing),
                         Qt::AlignRight | Qt::AlignVCenter, name);
    }

    painter.setPen(withAlpha(fg, 0.6));
    // The box's band ends half a spacing below the lowest string, so the numbers begin 4 pixels
    // clear of it.
    const double numbersTop = lowestY + l.spacing / 2 + 4;
    for (const int fret : kInlays) {
        if (fret > neck.maxFret)
            break;
        painter.drawText(
            QRectF(l.x(fret) - l.fret / 2, numbersTop, l.fret, QFontMetricsF(font()).height()),
            Qt::AlignCenter, QString::number(fret));
    }

    // Both factors are under a half, so dots on neighbouring strings or frets do not touch.
    const double r = std::min(0.42 * l.fret, 0.46 * l.spacing);
    auto valid = [&](const fretboard::Position& p) {
        return p.string >= 0 && p.string < l.strings;
    };
    for (const ScaleNote& note : scale) {
        const double w = note.root ? std::max(0.22 * r, 2.5) : 1.25;
        const QColor ring = withAlpha(fg, note.root ? 0.9 : 0.55);
        QFont f = dotFont(r, pretty(note.name));
        // dotFont() measured the name in bold, so it still fits when a note other than the root
        // goes back to normal weight.
        f.setBold(note.root);
        for (const auto& p : note.positions) {
            if (!valid(p))
                continue;
            const QPointF c(l.x(p.fret), l.y(p.string));
            painter.setPen(QPen(ring, w));
            // Filled with the window's colour, so that the string does not run through the name.
            painter.setBrush(palette().color(QPalette::Window));
            // The pen straddles its path; taking off half its width puts the outer edge at `r`,
            // and a played dot in the same place covers the whole ring.
            painter.drawEllipse(c, r - w / 2, r - w / 2);
            painter.setFont(f);
            painter.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                             pretty(note.name));
        }
    }

    auto drawMarked = [&](const Marked& m) {
        const QString label = pretty(m.label);
        const QFont f = dotFont(r, label);
        for (const auto& p : m.positions) {
            if (!valid(p))
                continue;
            const QPointF c(l.x(p.fret), l.y(p.string));
            painter.setPen(Qt::NoPen);
            painter.setBrush(m.colour);
            painter.drawEllipse(c, r, r);
            // Picks readable text for whatever colour the dot has: the played greens have a
            // lightness of 113 and 60, so their labels are white.
            painter.setPen(m.colour.lightness() > 150 ? Qt::black : Qt::white);
            painter.setFont(f);
            painter.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, label);
        }
    };
    for (const Marked& m : played)
        drawMarked(m);
    // Drawn after the played notes, so the answer shows where both share a place.
    if (answer)
        drawMarked(*answer);

    // Uses the band above the neck that layout() keeps free, 1.8 lines high, which leaves room for
    // the text at 1.2 times the usual size.
    if (!messageText.isEmpty()) {
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        painter.setFont(f);
        painter.setPen(messageColour);
        painter.drawText(QRectF(0, 0, width(), l.top), Qt::AlignCenter, messageText);
    }
}
