#pragma once

// Pages of which one is shown, as in a stacked widget, but the stack takes the size of the page
// shown, not of its largest page: a page of options that wraps onto two lines in a narrow window
// does not make every other page as tall.

#include <QWidget>

class QVBoxLayout;

class PageStack : public QWidget
{
    Q_OBJECT

public:
    explicit PageStack(QWidget* parent = nullptr);

    void addWidget(QWidget* page);
    void setCurrentIndex(int index);
    int currentIndex() const { return current; }
    QWidget* currentWidget() const;
    int count() const;

private:
    QVBoxLayout* pages;
    int current = -1;
};
