#pragma once

// The computer keyboard's 18 keys, each labelled with its letter (and the Cs with their note
// name); held keys are highlighted, and clicking a key plays it like its letter.

#include "widgets/pianokeysview.h"

#include <optional>

class VirtualKeyboard;

class PianoKeysWidget : public PianoKeysView
{
    Q_OBJECT

public:
    explicit PianoKeysWidget(VirtualKeyboard& keyboard, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {440, 140}; }
    QSize minimumSizeHint() const override { return {330, 100}; }

protected:
    QColor keyColour(int note) const override;
    void drawOnKey(QPainter& painter, int note, const QRectF& keyRect) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followKeyboard();
    void mouseTo(std::optional<int> note);

    VirtualKeyboard& keyboard;
    std::optional<int> mouseNote;
};
