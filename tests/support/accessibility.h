#pragma once

// What a screen reader would be told of a window, and where Tab goes: the controls a player can
// use that would be read out without a name, and those the keyboard cannot reach.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace testsupport {

inline bool isInteractive(const QWidget& w)
{
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
           qobject_cast<const QAbstractSlider*>(&w) || qobject_cast<const QTabBar*>(&w) ||
           qobject_cast<const QAbstractItemView*>(&w) || qobject_cast<const QTextEdit*>(&w) ||
           qobject_cast<const QPlainTextEdit*>(&w) || w.focusPolicy() != Qt::NoFocus;
}

// The name an assistive technology reads for `w`: its accessible name, or what Qt makes of its
// text, its label (a buddy) or its tool tip.
inline QString spokenName(QWidget& w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&w);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The shown controls under `root` (itself included) with no name, each as its object name or,
// unnamed, its class. Parts of a composite control (a spin box's line edit, a combo box's list,
// a view's header, a scroll area's bars) are read with the control and are skipped.
inline QStringList unnamedControls(QWidget& root)
{
    QStringList found;
    QList<QWidget*> all = root.findChildren<QWidget*>();
    all.prepend(&root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(&root) && w != &root)
            continue;
        if (!isInteractive(*w) || !w->isEnabled())
            continue;
        // A tab widget is read through its tab bar, which is checked.
        if (qobject_cast<QTabWidget*>(w))
            continue;
        const QWidget* parent = w->parentWidget();
        if (parent && (qobject_cast<const QAbstractSpinBox*>(parent) ||
                       qobject_cast<const QComboBox*>(parent) ||
                       qobject_cast<const QAbstractItemView*>(parent) ||
                       parent->objectName().startsWith(QLatin1String("qt_"))))
            continue;
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (spokenName(*w).isEmpty())
            found << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    }
    return found;
}

// The controls under `root` that Tab should reach (shown, enabled, taking focus from Tab) and
// that pressing Tab again and again from the focused one never reaches.
inline QStringList controlsTabMisses(QWidget& root)
{
    QList<QWidget*> wanted;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            isInteractive(*w) && !w->objectName().startsWith(QLatin1String("qt_")) &&
            !w->focusProxy())
            wanted << w;
    }
    // A dialog opened on a screen of its own is not made active by itself; a busy machine may
    // take a while to do it.
    root.activateWindow();
    if (!QTest::qWaitForWindowActive(&root, 15000))
        return {QStringLiteral("all: the dialog never became active")};
    QSet<QWidget*> reached;
    for (int i = 0; i < 3 * wanted.size() + 10; ++i) {
        // The dialog's own focus, not the application's: a busy machine may still have the
        // window below active when the dialog opens above it.
        QWidget* focus = root.focusWidget();
        QTest::keyClick(focus ? focus : &root, Qt::Key_Tab);
        if (QWidget* now = root.focusWidget())
            reached.insert(now);
    }
    // Tab stops once in a group of radio buttons, on the chosen one; the arrows move within it.
    const auto groupReached = [&](const QWidget* w) {
        const auto* radio = qobject_cast<const QRadioButton*>(w);
        if (!radio || !radio->autoExclusive())
            return false;
        for (QWidget* other : reached) {
            if (qobject_cast<QRadioButton*>(other) && other->parentWidget() == w->parentWidget())
                return true;
        }
        return false;
    };
    QStringList missed;
    for (QWidget* w : wanted) {
        if (!reached.contains(w) && !groupReached(w))
            missed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName());
    }
    return missed;
}

} // namespace testsupport
