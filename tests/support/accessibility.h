#pragma once

// What a screen reader would be told of a window: the controls a player can use that would be
// read out without a name.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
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

} // namespace testsupport
