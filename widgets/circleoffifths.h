#pragma once

// The key chooser: a circle of thirteen sectors, six flats to six sharps, each with a
// miniature key signature, the major key and its relative minor. A click selects a key, a
// double-click selects and confirms it. Six sharps and six flats share the bottom as halves.

#include <QPainterPath>
#include <QWidget>

class CircleOfFifthsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CircleOfFifthsWidget(QWidget* parent = nullptr);

    // Clamped to -6..+6; emits nothing.
    void setSelectedFifths(int fifths);
    int selectedFifths() const { return selected; }
    // The sector under a point, -1 for none.
    int regionAt(QPointF point) const;
    // The fifths of a sector.
    static int sectorFifths(int sector);
    // Where a sector's major label is drawn, for tests and accessibility.
    QPointF sectorCentre(int sector) const;

    QSize sizeHint() const override { return {591, 471}; }

signals:
    void keySelected(int fifths);
    void keyActivated(int fifths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Geometry
    {
        QPointF centre;
        double e = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    };
    Geometry geometry() const;
    QPainterPath ring(const Geometry& g, int sector, double outer, double inner) const;
    QPointF onMidAngle(const Geometry& g, int sector, double radius) const;
    void select(int sector);

    int selected = 0;
    int hovered = -1;
    QString musicFamily;
};
