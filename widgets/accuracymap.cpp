/*
 * Paints the share of right answers as colours from red to green, on a guitar neck and on piano
 * keys. Each widget holds a map of cells that its setter replaces whole before asking for a
 * repaint; painting, tooltips and the lookup methods then read that map. The neck draws itself,
 * with board() and centreOf() giving painting and tooltips the same geometry. The keys leave
 * layout and hit testing to PianoKeysView and add their colours and percentages to it. A place
 * without a cell has no answers to show, which is not the same as 0%.
 */
#include "widgets/accuracymap.h"

#include "music/note.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace accuracymap {

// The hue runs from red at 0 through yellow at 0.5 (0.165) to green at 1 (0.33). The clamp keeps
// it in that range, and the high brightness leaves black lettering readable on it.
QColor colourFor(double accuracy)
{
    return QColor::fromHsvF(float(0.33 * std::clamp(accuracy, 0.0, 1.0)), 0.55f, 0.9f);
}

// Rounded to a whole number, so 0.664 gives 66% and 0.996 already reads 100%.
QString percentText(const AccuracyCell& cell)
{
    return QStringLiteral("%1%").arg(qRound(100.0 * cell.accuracy()));
}

} // namespace accuracymap

namespace {

// The count behind a percentage, for the tooltips: 1 of 1 and 50 of 50 share a colour and a
// percentage.
QString tallyText(const AccuracyCell& cell)
{
    return QObject::tr("%1 of %2 right").arg(cell.right).arg(cell.answers);
}

constexpr double kMargin = 24.0; // for the string names and fret numbers

} // namespace

// --- The neck -------------------------------------------------------------------------------

AccuracyNeck::AccuracyNeck(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(360, 180);
    setAccessibleName(tr("Right answers on the neck"));
}

void AccuracyNeck::setPlaces(int strings, int frets,
                             std::map<std::pair<int, int>, AccuracyCell> places)
{
    // At least one of each, because the geometry divides by the string count. Strings are numbered
    // from 1, while fret 0 is the open string.
    stringCount = std::max(1, strings);
    fretCount = std::max(1, frets);
    cells = std::move(places);
    update();
}

std::optional<AccuracyCell> AccuracyNeck::place(int string, int fret) const
{
    const auto found = cells.find({string, fret});
    return found == cells.end() ? std::nullopt : std::optional(found->second);
}

QRectF AccuracyNeck::board() const
{
    // Room on the left for the string numbers and below for the fret numbers.
    return QRectF(kMargin * 1.5, kMargin * 0.5, width() - kMargin * 2, height() - kMargin * 2);
}

// Each string runs through the middle of a row, each fret's place through the middle of a
// column; the open strings have a column of their own, before the nut.
QPointF AccuracyNeck::centreOf(int string, int fret) const
{
    const QRectF b = board();
    // Fret 0 takes a column too, hence fretCount + 1. With 12 frets on a board 312 wide starting
    // at 36, a column is 24 wide, so the open strings are at x = 48 and fret 3 at 120. String 1 is
    // in the top row.
    return {b.left() + (fret + 0.5) * b.width() / (fretCount + 1),
            b.top() + (string - 0.5) * b.height() / stringCount};
}

void AccuracyNeck::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = board();
    const double columnWidth = b.width() / (fretCount + 1);
    const double rowHeight = b.height() / stringCount;
    const QColor ink = palette().color(QPalette::WindowText);
    // The frets reach from the first string to the last, not over the half rows beyond them.
    const double top = centreOf(1, 0).y();
    const double bottom = centreOf(stringCount, 0).y();
    for (int fret = 0; fret <= fretCount; ++fret) {
        // After each column a fret; after the open strings' column, the nut.
        const double x = b.left() + (fret + 1) * columnWidth;
        p.setPen(QPen(ink, fret == 0 ? 4.0 : 1.5));
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    for (int s = 1; s <= stringCount; ++s) {
        const double y = centreOf(s, 0).y();
        // Strings get thicker downwards, from 1.1 for string 1 to 2.6 for string 6.
        p.setPen(QPen(ink, 0.8 + 0.3 * s));
        p.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        p.drawText(QRectF(0, y - kMargin / 2, kMargin * 1.2, kMargin), Qt::AlignCenter,
                   QString::number(s));
    }
    for (int fret = 0; fret <= fretCount; ++fret)
        p.drawText(QRectF(centreOf(1, fret).x() - columnWidth / 2, b.bottom() + kMargin * 0.3,
                          columnWidth, kMargin),
                   Qt::AlignCenter, fret == 0 ? tr("Open") : QString::number(fret));
    // 0.4 of the smaller side keeps neighbouring circles apart, as each fills at most 0.8 of its
    // row or column. The lettering shrinks with the circle but stops at 8 pixels.
    const double radius = std::min(columnWidth, rowHeight) * 0.4;
    QFont small = font();
    small.setPixelSize(std::max(8, int(radius * 0.6)));
    p.setFont(small);
    // Drawn last, so the circles cover the strings and frets they lie on.
    for (const auto& [where, cell] : cells) {
        // The map may hold places beyond the strings or frets now shown. They are passed over here
        // but stay in the map, and place() still finds them.
        if (where.first < 1 || where.first > stringCount || where.second > fretCount)
            continue;
        const QPointF c = centreOf(where.first, where.second);
        p.setPen(QPen(ink, 1.0));
        p.setBrush(accuracymap::colourFor(cell.accuracy()));
        p.drawEllipse(c, radius, radius);
        p.setPen(Qt::black);
        p.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                   accuracymap::percentText(cell));
    }
}

bool AccuracyNeck::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const double columnWidth = board().width() / (fretCount + 1);
        for (const auto& [where, cell] : cells) {
            // Measured from the same centres as the painted circles but a little wider than they
            // are: half a column against at most 0.4 of one.
            if (QLineF(centreOf(where.first, where.second), help->pos()).length() <
                columnWidth / 2) {
                QToolTip::showText(
                    help->globalPos(),
                    tr("String %1, %2: %3")
                        .arg(where.first)
                        .arg(where.second == 0 ? tr("open") : tr("fret %1").arg(where.second))
                        .arg(tallyText(cell)),
                    this);
                return true;
            }
        }
        // Between the places an earlier tip is taken down, so that it doesn't stay up for a place
        // the pointer has left.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// --- The keys -------------------------------------------------------------------------------

AccuracyKeys::AccuracyKeys(QWidget* parent) : PianoKeysView(parent)
{
    setMinimumHeight(120);
    setMaximumHeight(240);
    setMaxWhiteKeyWidth(44.0); // a single octave stays the size of a keyboard's
    setAccessibleName(tr("Right answers on the keys"));
}

void AccuracyKeys::setNotes(std::map<int, AccuracyCell> notes)
{
    cells = std::move(notes);
    if (!cells.empty()) {
        // Widened to whole octaves, C to B, with whole-number division: notes from 52 to 64 show
        // the keys from 48 to 71. The map is sorted, so its ends are the lowest and highest notes.
        // Without notes the range stays as it was.
        const int low = cells.begin()->first / 12 * 12;
        const int high = cells.rbegin()->first / 12 * 12 + 11;
        setRange(low, high);
    }
    update();
}

std::optional<AccuracyCell> AccuracyKeys::note(int midi) const
{
    const auto found = cells.find(midi);
    return found == cells.end() ? std::nullopt : std::optional(found->second);
}

QColor AccuracyKeys::keyColour(int note) const
{
    // A key without answers keeps its ordinary black or white, so it can't be taken for one
    // answered wrongly.
    const auto found = cells.find(note);
    return found == cells.end() ? PianoKeysView::keyColour(note)
                                : accuracymap::colourFor(found->second.accuracy());
}

void AccuracyKeys::drawOnKey(QPainter& painter, int note, const QRectF& keyRect) const
{
    const auto found = cells.find(note);
    // Black keys get the colour but no lettering; their percentage isn't written, though the
    // tooltip still gives the tally.
    if (found == cells.end() || isBlack(note))
        return;
    painter.setPen(Qt::black);
    QFont small = painter.font();
    // Three tenths of the key's width within 8 to 14 pixels: a key 44 wide gets 13, and one 20
    // wide gets 8 instead of 6.
    small.setPixelSize(std::clamp(int(keyRect.width() * 0.3), 8, 14));
    painter.setFont(small);
    painter.drawText(keyRect.adjusted(0, keyRect.height() * 0.6, 0, 0), Qt::AlignCenter,
                     accuracymap::percentText(found->second));
}

bool AccuracyKeys::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const auto at = noteAt(help->pos());
        // A point off the keys counts as a key without answers, so one test covers both. It also
        // means that *at is read below only when there is a note.
        const auto found = at ? cells.find(*at) : cells.end();
        if (found != cells.end())
            QToolTip::showText(
                help->globalPos(),
                QStringLiteral("%1: %2").arg(QString::fromStdString(music::noteName(*at, 0)),
                                             tallyText(found->second)),
                this);
        else
            QToolTip::hideText();
        return true;
    }
    return PianoKeysView::event(e);
}
