/*
 * Drives the circle of fifths with mouse events and checks which key ends up selected, which
 * signals fire and which places belong to no key. Clicks are aimed through sectorCentre() and read
 * back through regionAt(), so the two have to agree on the same geometry. The widget gets a fixed
 * size first because the points near the centre, the corner and the bottom are written in its
 * pixels.
 */
#include "widgets/circleoffifths.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Inverse of sectorFifths(), by search; -1 means no sector has that key, the same value regionAt()
// gives off the sectors.
int sectorOf(int fifths)
{
    for (int s = 0; s < 13; ++s) {
        if (CircleOfFifthsWidget::sectorFifths(s) == fifths)
            return s;
    }
    return -1;
}

} // namespace

TEST(CircleOfFifths, ClicksSelectAndDoubleClicksConfirm)
{
    CircleOfFifthsWidget circle;
    circle.resize(591, 471);
    circle.setSelectedFifths(7);
    EXPECT_EQ(circle.selectedFifths(), 6) << "seven sharps shows F sharp";
    circle.setSelectedFifths(-7);
    EXPECT_EQ(circle.selectedFifths(), -6) << "seven flats shows G flat";

    // Attached after the two calls above, so the counts below come from the mouse alone.
    QSignalSpy selected(&circle, &CircleOfFifthsWidget::keySelected);
    QSignalSpy activated(&circle, &CircleOfFifthsWidget::keyActivated);
    const QPoint d = circle.sectorCentre(sectorOf(2)).toPoint();
    EXPECT_EQ(circle.regionAt(d), sectorOf(2));
    QTest::mouseClick(&circle, Qt::LeftButton, {}, d);
    EXPECT_EQ(circle.selectedFifths(), 2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(0).toInt(), 2);

    QTest::mouseClick(&circle, Qt::LeftButton, {}, d);
    EXPECT_EQ(selected.count(), 1) << "the key already selected: nothing new";
    QTest::mouseDClick(&circle, Qt::LeftButton, {}, d);
    ASSERT_EQ(activated.count(), 1) << "a double-click confirms it all the same";
    EXPECT_EQ(activated.first().at(0).toInt(), 2);

    // The centre disc and the world outside belong to no key.
    EXPECT_EQ(circle.regionAt(QPointF(295.5, 235.5)), -1);
    EXPECT_EQ(circle.regionAt(QPointF(2, 2)), -1);
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(295, 235));
    EXPECT_EQ(circle.selectedFifths(), 2);

    // The two halves at the bottom: F sharp on the right, G flat on the left.
    const QPointF bottom(295.5, 235.5 + 0.42 * 469);
    // Eight pixels either side of the vertical axis at x = 295.5, at y = 235.5 + 196.98 = 432.48.
    EXPECT_EQ(CircleOfFifthsWidget::sectorFifths(circle.regionAt(bottom + QPointF(8, 0))), 6);
    EXPECT_EQ(CircleOfFifthsWidget::sectorFifths(circle.regionAt(bottom - QPointF(8, 0))), -6);
}
