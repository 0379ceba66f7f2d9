/*
 * Shows the keys of a VirtualKeyboard and plays them with the mouse. The shared keyboard is the
 * meeting point: the mouse handlers turn a point into a note and press or release it there, and
 * its changed signal brings the widget back to take over the base note and repaint. Held notes are
 * asked for while painting, not stored here.
 */
#include "widgets/pianokeyswidget.h"

#include "listening/virtualkeyboard.h"
#include "music/note.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The letter each key is played with, in key order.
constexpr const char* kLetters[VirtualKeyboard::kKeyCount] = {
    "A", "W", "S", "E", "D", "F", "T", "G", "Y", "H", "U", "J", "K", "O", "L", "P", ";", "'"};
constexpr double kLabelMargin = 6.0;
constexpr double kNameScale = 0.8;

} // namespace

PianoKeysWidget::PianoKeysWidget(VirtualKeyboard& keys, QWidget* parent)
    : PianoKeysView(parent), keyboard(keys)
{
    setMinimumSize(330, 100);
    connect(&keyboard, &VirtualKeyboard::changed, this, &PianoKeysWidget::followKeyboard);
    followKeyboard();
}

void PianoKeysWidget::followKeyboard()
{
    // The range includes both ends, hence the minus one: 18 keys from base note 60 end at 77.
    setRange(keyboard.baseNote(), keyboard.baseNote() + VirtualKeyboard::kKeyCount - 1);
    update();
}

QColor PianoKeysWidget::keyColour(int note) const
{
    return keyboard.isHeld(note) ? palette().color(QPalette::Highlight)
                                 : PianoKeysView::keyColour(note);
}

void PianoKeysWidget::drawOnKey(QPainter& painter, int note, const QRectF& key) const
{
    // The offset indexes kLetters, so notes outside the keyboard must return before the lookup.
    const int offset = note - keyboard.baseNote();
    if (offset < 0 || offset >= VirtualKeyboard::kKeyCount)
        return;
    const QColor text = keyboard.isHeld(note) ? palette().color(QPalette::HighlightedText)
                        : isBlack(note)       ? kBlackKeyText
                                              : kWhiteKeyText;
    painter.save();
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(text);
    const QRectF inside = key.adjusted(0, 0, 0, -kLabelMargin);
    painter.drawText(inside, Qt::AlignHCenter | Qt::AlignBottom,
                     QString::fromLatin1(kLetters[offset]));
    // Offsets 0 and 12 are named; they are Cs as long as the base note is one.
    if (offset % 12 == 0) {
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * kNameScale);
        painter.setFont(small);
        const double letterHeight = QFontMetricsF(bold).height();
        painter.drawText(inside.adjusted(0, 0, 0, -letterHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QString::fromStdString(music::noteName(note, 0)));
    }
    painter.restore();
}

void PianoKeysWidget::mouseTo(std::optional<int> note)
{
    // Dragging within one key stops here, so a key sounds once on entry, not on each move.
    if (note == mouseNote)
        return;
    // Releasing before pressing keeps the mouse to one note at a time.
    if (mouseNote)
        keyboard.releaseNote(*mouseNote);
    mouseNote = note;
    if (mouseNote)
        keyboard.pressNote(*mouseNote);
}

void PianoKeysWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Forgetting the previous note first makes this a new strike even if it is the same key.
    mouseTo(std::nullopt);
    mouseTo(noteAt(event->position()));
}

void PianoKeysWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        mouseTo(noteAt(event->position()));
}

void PianoKeysWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseTo(std::nullopt);
}
