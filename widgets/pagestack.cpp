/*
 * Keeps the pages in one layout, shows the current one and hides the others; the layout leaves
 * hidden widgets out of its size.
 */
#include "widgets/pagestack.h"

#include <QVBoxLayout>

PageStack::PageStack(QWidget* parent) : QWidget(parent), pages(new QVBoxLayout(this))
{
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
}

void PageStack::addWidget(QWidget* page)
{
    page->setParent(this);
    pages->addWidget(page);
    if (current < 0)
        current = 0;
    // The new page is last, so the first page added shows at once.
    page->setVisible(count() - 1 == current);
}

void PageStack::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    current = index;
    for (int i = 0; i < count(); ++i)
        pages->itemAt(i)->widget()->setVisible(i == current);
}

QWidget* PageStack::currentWidget() const
{
    return current >= 0 ? pages->itemAt(current)->widget() : nullptr;
}

int PageStack::count() const
{
    return pages->count();
}
