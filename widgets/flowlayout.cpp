/*
 * A layout that wraps its items into lines. arrange() does the work for both height and placement:
 * heightForWidth() runs it as a measurement and setGeometry() runs it to move the items, so the
 * two agree on where lines break. Items that report themselves empty, such as hidden widgets, take
 * neither room nor a gap there.
 */
#include "widgets/flowlayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns its items, and takeAt(0) gives null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(items.size());
}

// Null past the end is part of QLayout's contract: Qt walks a layout by index until it gets null.
QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

// The rectangle's height of 0 does no harm, as arrange() reads only its position and width.
int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its line.
    QSize size;
    for (const QLayoutItem* item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? spacingBetween() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::spacingBetween() const
{
    // A negative spacing means none was set; the parent's style then decides, or 6 pixels without
    // a parent.
    if (spacing() >= 0)
        return spacing();
    const QWidget* parent = parentWidget();
    return parent
               ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent)
               : 6;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacingBetween();
    int top = area.y();
    qsizetype lineStart = 0;
    while (lineStart < items.size()) {
        // The items that fit on this line: at least one, however wide.
        int width = 0, height = 0;
        qsizetype lineEnd = lineStart;
        for (; lineEnd < items.size(); ++lineEnd) {
            const QLayoutItem* item = items.at(lineEnd);
            if (item->isEmpty())
                continue;
            const int needed = item->sizeHint().width() + (width > 0 ? gap : 0);
            // In 100 pixels with a gap of 6, widths 40 and 50 take 40 + 56 = 96, and a third of 30
            // would need 36 more, so it starts the next line. Without `width > 0` an item wider
            // than the area would never be placed and the outer loop would not end.
            if (width > 0 && width + needed > area.width())
                break;
            width += needed;
            height = std::max(height, item->sizeHint().height());
        }
        if (apply) {
            int x = area.x();
            for (qsizetype i = lineStart; i < lineEnd; ++i) {
                QLayoutItem* item = items.at(i);
                if (item->isEmpty())
                    continue;
                const QSize size = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, top + (height - size.height()) / 2), size));
                x += size.width() + gap;
            }
        }
        // The gap goes between lines only, not below the last.
        top += height + (lineEnd < items.size() ? gap : 0);
        lineStart = lineEnd;
    }
    // `area` lies inside the margins, so they are added back to give the layout's whole height.
    return top - area.y() + contentsMargins().top() + contentsMargins().bottom();
}
