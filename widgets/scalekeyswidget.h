#pragma once

// The strip of piano keys under the staff that rings the notes of the scale being learnt,
// each labelled with its name or interval, the root's ring thicker.

#include "widgets/pianokeysview.h"

#include <QString>

#include <vector>

class ScaleKeysWidget : public PianoKeysView
{
    Q_OBJECT

public:
    struct ScaleNote
    {
        int midi = 0;
        QString label;
        bool root = false;
    };

    explicit ScaleKeysWidget(QWidget* parent = nullptr);

    void setScaleMap(std::vector<ScaleNote> notes);
    const std::vector<ScaleNote>& scaleMap() const { return scale; }

    QSize sizeHint() const override { return {400, 84}; }
    QSize minimumSizeHint() const override { return {200, 56}; }

protected:
    void drawOnKey(QPainter& painter, int note, const QRectF& keyRect) const override;

private:
    std::vector<ScaleNote> scale;
};
