#pragma once

// Piano keys drawn across the widget's width: white keys share it, black keys sit on their
// boundaries. Subclasses colour keys and draw on them; the computer keyboard's keys and the
// scale strip under the staff are both made of this.

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class PianoKeysView : public QWidget
{
    Q_OBJECT

public:
    static inline const QColor kWhiteKey{0xFA, 0xFA, 0xFA};
    static inline const QColor kBlackKey{0x22, 0x22, 0x22};
    static inline const QColor kOutline{0x46, 0x46, 0x46};
    static inline const QColor kWhiteKeyText{0x6E, 0x6E, 0x6E};
    static inline const QColor kBlackKeyText{0xBE, 0xBE, 0xBE};

    explicit PianoKeysView(QWidget* parent = nullptr);

    void setRange(int lowest, int highest);
    int lowestNote() const { return lowest; }
    int highestNote() const { return highest; }
    // Keys no wider than this; the row is then centred. Zero: no limit.
    void setMaxWhiteKeyWidth(double width);

    static bool isBlack(int note);
    // Every key of the range with its rectangle, white keys first.
    std::vector<std::pair<int, QRectF>> keyRects() const;
    // The key under a point (black keys first), or none.
    std::optional<int> noteAt(const QPointF& point) const;

protected:
    virtual QColor keyColour(int note) const;
    virtual void drawOnKey(QPainter& painter, int note, const QRectF& keyRect) const;
    void paintEvent(QPaintEvent* event) override;

private:
    int lowest = 60;
    int highest = 72;
    double maxWhiteKeyWidth = 0.0;
};
