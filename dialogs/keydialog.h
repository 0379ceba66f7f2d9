#pragma once

// Chooses the key signature on a circle of fifths.

#include <QDialog>

class CircleOfFifthsWidget;

class KeyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyDialog(QWidget* parent = nullptr);

    void setFifths(int fifths);
    int fifths() const;

private:
    CircleOfFifthsWidget* circle = nullptr;
    int chosen = 0;
};
