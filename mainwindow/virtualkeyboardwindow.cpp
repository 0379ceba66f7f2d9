#include "mainwindow/virtualkeyboardwindow.h"

#include "listening/virtualkeyboard.h"
#include "music/note.h"
#include "mainwindow/windowplacement.h"
#include "storage/settingsstore.h"
#include "widgets/pianokeyswidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr auto kPositionKey = "ComputerKeyboard/position";
constexpr int kGap = 9;

QString noteText(int midi)
{
    return QString::fromStdString(music::noteName(midi, 0));
}

} // namespace

VirtualKeyboardWindow::VirtualKeyboardWindow(VirtualKeyboard& keys, QSettings& store, QWidget* main,
                                             bool onWayland)
    : QWidget(main, Qt::Tool | Qt::WindowDoesNotAcceptFocus), keyboard(keys), store(store),
      mainWindow(main), wayland(onWayland)
{
    setObjectName(QStringLiteral("VirtualKeyboardWindow"));
    setWindowTitle(tr("Computer Keyboard"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    cmdOctaveDown = new QPushButton(tr("Octave Down"), this);
    cmdOctaveDown->setToolTip(tr("Z on the keyboard"));
    cmdOctaveUp = new QPushButton(tr("Octave Up"), this);
    cmdOctaveUp->setToolTip(tr("X on the keyboard"));
    for (QPushButton* button : {cmdOctaveDown, cmdOctaveUp})
        button->setFocusPolicy(Qt::NoFocus);
    lblRange = new QLabel(this);
    lblVelocity = new QLabel(this);
    lblVelocity->setToolTip(tr("C and V on the keyboard turn it down and up"));
    lblVelocity->setMinimumWidth(
        lblVelocity->fontMetrics().horizontalAdvance(tr("Velocity: %1 (C/V)").arg(127)));
    auto* pianoKeys = new PianoKeysWidget(keyboard, this);
    pianoKeys->setObjectName(QStringLiteral("pianoKeys"));
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    auto* layoutNote = new QLabel(tr("Using QWERTY layout"), this);
    QFont italic = layoutNote->font();
    italic.setItalic(true);
    italic.setPointSizeF(italic.pointSizeF() * 0.85);
    layoutNote->setFont(italic);
    layoutNote->setToolTip(tr(
        "The notes are played by the letters on your keys,\nso on other layouts, such as AZERTY or "
        "QWERTZ, they're in different places"));

    auto* top = new QHBoxLayout;
    top->addWidget(cmdOctaveDown);
    top->addWidget(lblRange);
    top->addWidget(cmdOctaveUp);
    top->addStretch(1);
    top->addWidget(lblVelocity);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pianoKeys, 1);
    layout->addWidget(lblHint);
    layout->addWidget(layoutNote);
    setMinimumSize(layout->minimumSize());

    connect(cmdOctaveDown, &QPushButton::clicked, this, [this] { keyboard.shiftOctave(-1); });
    connect(cmdOctaveUp, &QPushButton::clicked, this, [this] { keyboard.shiftOctave(1); });
    connect(&keyboard, &VirtualKeyboard::changed, this, &VirtualKeyboardWindow::updateLabels);
    connect(&keyboard, &VirtualKeyboard::openChanged, this, [this](bool open) {
        if (open) {
            show();
            raise();
            QTimer::singleShot(0, this, &VirtualKeyboardWindow::keepClearOfAllowed);
        } else {
            QTimer::singleShot(0, this, [this] {
                if (!keyboard.isOpen())
                    hide();
            });
        }
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { keyboard.releaseKeys(); });
    qApp->installEventFilter(this);
    updateLabels();
    updatePaused();
}

VirtualKeyboardWindow::~VirtualKeyboardWindow()
{
    qApp->removeEventFilter(this);
    // hideEvent() normally saves the place, but a hide from QWidget's own destructor no longer
    // reaches this class, so a window still open saves it here.
    if (isVisible())
        savePosition();
}

// The last key is counted in, hence the -1: 18 keys from note 60 end at 60 + 18 - 1 = 77.
void VirtualKeyboardWindow::updateLabels()
{
    lblRange->setText(tr("%1 to %2")
                          .arg(noteText(keyboard.baseNote()),
                               noteText(keyboard.baseNote() + VirtualKeyboard::kKeyCount - 1)));
    lblVelocity->setText(tr("Velocity: %1 (C/V)").arg(keyboard.velocity()));
}

// An allowed window lifts the pause for as long as it exists, even while a dialog is active. The
// QPointers turn null by themselves when a window is destroyed, so one that was never disallowed
// stops counting.
bool VirtualKeyboardWindow::isPaused() const
{
    const bool anyAllowed =
        std::any_of(allowed.begin(), allowed.end(), [](const auto& w) { return !w.isNull(); });
    return dialogActive && !anyAllowed;
}

void VirtualKeyboardWindow::updatePaused()
{
    const bool paused = isPaused();
    cmdOctaveDown->setVisible(!paused);
    cmdOctaveUp->setVisible(!paused);
    lblHint->setText(paused ? tr("Paused while a dialog is open.")
                            : tr("Play with the keys shown: A S D F\u2026 for the white notes, W E "
                                 "T\u2026 for the black. "
                                 "Z and X change the octave."));
}

void VirtualKeyboardWindow::setDialogActive(bool active)
{
    dialogActive = active;
    updatePaused();
}

void VirtualKeyboardWindow::allowKeysIn(QWidget* window)
{
    allowed.emplace_back(window);
    // A window not shown yet may have no native handle; eventFilter() then does this at its Show
    // event.
    if (windowHandle() && window->windowHandle())
        windowHandle()->setTransientParent(window->windowHandle());
    window->installEventFilter(this);
    updatePaused();
}

void VirtualKeyboardWindow::disallowKeysIn(QWidget* window)
{
    std::erase_if(allowed,
                  [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    if (windowHandle() && mainWindow->windowHandle())
        windowHandle()->setTransientParent(mainWindow->windowHandle());
    updatePaused();
}

bool VirtualKeyboardWindow::takesKeysFrom(QWidget* widget) const
{
    if (!widget)
        return false;
    const QWidget* top = widget->window();
    const bool ours =
        top == this || top == mainWindow ||
        std::any_of(allowed.begin(), allowed.end(), [top](const auto& w) { return w == top; });
    if (!ours)
        return false;
    // The search climbs from the widget to its window, so a child of an editor, such as its
    // viewport, counts as the editor. A line edit inside a QSpinBox gives true, one inside an
    // editable combo box false.
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return false;
        // Typing goes into a text field, but a spin box's field is only ever nudged.
        if (qobject_cast<const QLineEdit*>(w))
            return qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) != nullptr;
    }
    return true;
}

bool VirtualKeyboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != this &&
        std::any_of(allowed.begin(), allowed.end(),
                    [watched](const auto& w) { return w == watched; })) {
        // A dialog has its native window only once shown: the keys belong to it from then on,
        // or its modality would block clicks on them.
        const QWindow* shown = static_cast<QWidget*>(watched)->windowHandle();
        if (windowHandle() && shown)
            windowHandle()->setTransientParent(const_cast<QWindow*>(shown));
        QTimer::singleShot(0, this, &VirtualKeyboardWindow::keepClearOfAllowed);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Qt delivers a key to the native QWindow as well as to a widget. Passing over objects that
    // aren't widgets keeps that delivery from being handled too.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Releases go through before the pause, modifier and focus tests, so a key pressed before a
    // dialog opened, or before Ctrl went down, can still end its note.
    if (event->type() == QEvent::KeyRelease)
        return keyboard.keyRelease(key->key(), key->isAutoRepeat());
    // Any modifier leaves the key to shortcuts such as Ctrl+C.
    if (key->modifiers() != Qt::NoModifier || isPaused() || !takesKeysFrom(widget))
        return false;
    return keyboard.keyPress(key->key(), key->isAutoRepeat());
}

void VirtualKeyboardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!positionRestored) {
        positionRestored = true;
        restorePosition();
    }
    emit visibilityChanged(true);
}

void VirtualKeyboardWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    savePosition();
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and isn't reported as the keyboard going away.
    if (!event->spontaneous())
        emit visibilityChanged(false);
}

void VirtualKeyboardWindow::restorePosition()
{
    if (wayland)
        return;
    const QVariant stored = store.value(QLatin1String(kPositionKey));
    const std::optional<QPoint> saved = stored.canConvert<QPoint>() && stored.isValid()
                                            ? std::optional<QPoint>(stored.toPoint())
                                            : std::nullopt;
    const ScreenLayout screens = currentScreens();
    move(placeBesideMainWindow(sizeHint(), mainWindow->frameGeometry(), saved, screens.available,
                               screens.primary));
}

void VirtualKeyboardWindow::savePosition() const
{
    if (wayland)
        return;
    store.setValue(QLatin1String(kPositionKey), pos());
    settingsstore::commit(store);
}

void VirtualKeyboardWindow::keepClearOfAllowed()
{
    for (const auto& window : allowed)
        if (window)
            keepClearOf(window);
}

void VirtualKeyboardWindow::keepClearOf(const QWidget* window)
{
    if (wayland || !window || !isVisible() || !window->isVisible())
        return;
    const QRect other = window->frameGeometry();
    const QRect mine = frameGeometry();
    if (!mine.intersects(other))
        return;
    const QScreen* screen = window->screen();
    const QRect area =
        screen ? screen->availableGeometry() : QRect(QPoint(), QSize(1 << 20, 1 << 20));
    // With `other` from y 100 to 399, the place below starts at 399 + 1 + 9 = 409. For a window
    // 200 high, the one above starts at 100 - 9 - 200 = -109 and is then pulled back into the
    // area.
    const QPoint candidates[] = {
        {other.left(), other.bottom() + 1 + kGap},
        {other.left(), other.top() - kGap - mine.height()},
        {other.right() + 1 + kGap, other.top()},
        {other.left() - kGap - mine.width(), other.top()},
    };
    QPoint best = mine.topLeft();
    // -1 stands for nothing measured yet, so the first candidate is always taken. After that only
    // a smaller overlap wins, and a tie keeps the earlier place.
    long long smallest = -1;
    for (QPoint p : candidates) {
        // std::clamp needs an upper bound no lower than the lower one. The inner max sees to that
        // when the window is larger than the area, and pins it to the left or top edge.
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - mine.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - mine.height())));
        const QRect overlap = QRect(p, mine.size()).intersected(other);
        const long long size =
            overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        if (smallest < 0 || size < smallest) {
            best = p;
            smallest = size;
        }
        if (size == 0)
            break;
    }
    move(best);
}
