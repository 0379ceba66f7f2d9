#include "mainwindow/windowplacement.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, SavedPlacesScreensAndClamping)
{
    const QSize window(875, 700); // 740 tall with the title bar
    const QList<QRect> one = {QRect(0, 0, 1920, 1080)};
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case
    {
        const char* label;
        std::optional<QPoint> saved;
        QList<QRect> screens;
        int primary;
        QPoint expected;
    };
    const Case cases[] = {
        {"no saved place: centred", std::nullopt, one, 0, QPoint(522, 170)},
        {"a saved place on the screen", QPoint(100, 50), one, 0, QPoint(100, 50)},
        {"on the second screen", QPoint(2000, 100), two, 0, QPoint(2000, 100)},
        {"a screen that is gone: centred on the primary", QPoint(5000, 100), one, 0, QPoint(522, 170)},
        {"half off the only screen: pulled on", QPoint(1500, 700), one, 0, QPoint(1045, 340)},
        {"above and left of it: pulled on", QPoint(-300, -20), one, 0, QPoint(0, 0)},
        {"centred on a second primary", std::nullopt, two, 1, QPoint(2122, 142)},
        {"a damaged store's extremes: centred", QPoint(-2147483647 - 1, 2147483647), one, 0, QPoint(522, 170)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeWindow(window, c.saved, c.screens, c.primary), c.expected) << c.label;
}
