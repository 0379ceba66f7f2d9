/*
 * Turns pitch signals into a slider position and two labels, and paints the scale around the
 * slider by hand. A detected pitch moves the handle and fills the labels; silence hides the handle
 * and empties them. The slider serves as a display, so an event filter swallows the user's input
 * to it. The tuning band and tick marks are drawn on the dialog itself, at positions asked from
 * the slider's style so that they line up with the handle.
 */
#include "dialogs/tunerdialog.h"

#include "dialogs/pitchsignals.h"

#include <fmt/format.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace {

constexpr int kCentre = 50; // the slider's value for a note in tune: cents + 50
// %1 is the handle's fill and %2 its border; setHandleVisible fills in both.
constexpr auto kSliderStyle =
    "QSlider::groove:horizontal {    height: 6px;    background: #808080;    border-radius: 3px;}"
    "QSlider::handle:horizontal {    background: %1;    border: %2;    width: 16px;    height: "
    "16px;    "
    "margin: -6px 0;    border-radius: 8px;}";

QLabel* valueLabel(QWidget* parent, const char* name, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

} // namespace

TunerDialog::TunerDialog(PitchSignals* source, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Tuner"));
    setFixedSize(400, 240);

    hslTuner = new QSlider(Qt::Horizontal, this);
    hslTuner->setObjectName(QStringLiteral("hslTuner"));
    hslTuner->setAccessibleName(tr("How far off the note is"));
    // Cents from -50 to +49 map to 0 to 99. QSlider clamps values outside its range, so +50 also
    // lands on 99.
    hslTuner->setRange(0, 99);
    hslTuner->setTickPosition(QSlider::TicksBothSides);
    hslTuner->setTickInterval(10);
    hslTuner->setFocusPolicy(Qt::NoFocus);
    hslTuner->setValue(kCentre);
    lblNoteName = valueLabel(this, "lblNoteName", 20);
    lblCents = valueLabel(this, "lblCents", 14);
    cmdClose = new QPushButton(tr("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* values = new QGridLayout;
    values->addWidget(new QLabel(tr("Note"), this), 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    values->addWidget(lblNoteName, 0, 1);
    values->addWidget(new QLabel(tr("Cents"), this), 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    values->addWidget(lblCents, 1, 1);
    values->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addSpacing(12);
    layout->addWidget(hslTuner);
    layout->addSpacing(fontMetrics().height() + 16); // room for "In Tune" under the band
    layout->addWidget(cmdClose, 0, Qt::AlignRight);

    connect(source, &PitchSignals::pitchDetected, this, &TunerDialog::onPitchDetected,
            Qt::UniqueConnection);
    connect(source, &PitchSignals::noSoundDetected, this, &TunerDialog::noSoundDetected,
            Qt::UniqueConnection);
    hslTuner->installEventFilter(this);
    // Applies the style sheet for the first time. Until a signal arrives, the handle stands in the
    // centre with both labels empty.
    setHandleVisible(true);
    lblNoteName->clear();
    lblCents->clear();
}

int TunerDialog::sliderValue() const
{
    return hslTuner->value();
}

QString TunerDialog::noteText() const
{
    return lblNoteName->text();
}

QString TunerDialog::centsText() const
{
    return lblCents->text();
}

// The handle is shown again first, since silence may have hidden it. A note 12 cents flat gives
// slider value 38 and the text "-12 cents".
void TunerDialog::onPitchDetected(double /*frequency*/, const QString& name, int cents)
{
    setHandleVisible(true);
    hslTuner->setValue(cents + kCentre);
    lblNoteName->setText(name);
    lblCents->setText(QString::fromStdString(fmt::format("{} cents", cents)));
}

// The slider returns to 50, the same value as a note in tune, so isHandleVisible is what tells
// silence from a perfect pitch.
void TunerDialog::noSoundDetected()
{
    setHandleVisible(false);
    hslTuner->setValue(kCentre);
    lblNoteName->clear();
    lblCents->clear();
}

// Hides the handle by making it transparent, not by removing it. The border stays 1px wide in both
// states, so the handle keeps its size and the positions from xForSliderValue do not shift.
void TunerDialog::setHandleVisible(bool visible)
{
    handleVisible = visible;
    hslTuner->setStyleSheet(
        QString::fromLatin1(kSliderStyle)
            .arg(QLatin1String(visible ? "#3399ff" : "transparent"),
                 QLatin1String(visible ? "1px solid #555" : "1px solid transparent")));
}

// Returning true stops mouse, key and wheel events before the slider sees them. Paint, resize and
// other events pass through, so it still draws itself, and setValue works because it is not an
// input event.
bool TunerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The slider shows; it is not a control.
    if (watched == hslTuner) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gives the x, in dialog coordinates, of the handle's centre for a value, without moving the
// slider. The handle's left edge travels over the groove width less the handle width, and half a
// handle is added to reach its centre. With a 360 px groove and a 16 px handle, value 0 gives 8
// and value 99 gives 352, plus the groove's left edge.
int TunerDialog::xForSliderValue(int value) const
{
    // Filled in by hand because QSlider's own initStyleOption is protected, and because the value
    // asked about need not be the current one.
    QStyleOptionSlider option;
    option.initFrom(hslTuner);
    option.orientation = Qt::Horizontal;
    option.minimum = hslTuner->minimum();
    option.maximum = hslTuner->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.tickPosition = hslTuner->tickPosition();
    const QRect groove = hslTuner->style()->subControlRect(QStyle::CC_Slider, &option,
                                                           QStyle::SC_SliderGroove, hslTuner);
    const QRect handle = hslTuner->style()->subControlRect(QStyle::CC_Slider, &option,
                                                           QStyle::SC_SliderHandle, hslTuner);
    const int x = QStyle::sliderPositionFromValue(option.minimum, option.maximum, value,
                                                  groove.width() - handle.width()) +
                  handle.width() / 2 + groove.left();
    return hslTuner->mapTo(this, QPoint(x, 0)).x();
}

// Paints on the dialog, behind its child widgets, so the slider is drawn over the band.
void TunerDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect slider = hslTuner->geometry();
    const int left = xForSliderValue(kCentre - kInTuneCents);
    // The band runs from value 45 to 55. One pixel comes off because a QRect built from two
    // corners includes its bottom-right point.
    const int right = xForSliderValue(kCentre + kInTuneCents) - 1;
    painter.fillRect(QRect(QPoint(left, slider.top() - 2), QPoint(right, slider.bottom() + 2)),
                     QColor(0, 180, 0, 60));

    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // Eleven marks, ten cents apart. The last would be at 100, beyond the slider's range, so it is
    // drawn at 99.
    for (int value = 0; value <= 100; value += 10) {
        const int x = xForSliderValue(std::min(value, 99));
        painter.drawLine(x, slider.top() - 10, x, slider.top());
        painter.drawLine(x, slider.bottom(), x, slider.bottom() + 10);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // 60 px wider than the band on each side: the caption stays centred on the band but may be
    // wider than it.
    const QRect caption(left - 60, slider.bottom() + 12, right - left + 120,
                        fontMetrics().height());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter, tr("In Tune"));
}
