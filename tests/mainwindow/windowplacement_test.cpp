/*
 * Checks where windows open and how large they are on a first run, by passing tables of cases to
 * placeWindow, firstRunSize and placeBesideMainWindow. Screens are given as plain rectangles, so
 * the results don't depend on the display the tests run on. Window sizes leave out the title bar,
 * and the expected places allow 40 pixels for it. The loops use EXPECT with a label, so one wrong
 * row doesn't hide the rows after it.
 */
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
    // Centring halves the room left over: (1920 - 875) / 2 gives 522 and (1080 - 740) / 2 gives
    // 170. A place partly off the screen moves only as far as it must, so x stops at 1920 - 875 =
    // 1045 and y at 1080 - 740 = 340.
    const Case cases[] = {
        {"no saved place: centred", std::nullopt, one, 0, QPoint(522, 170)},
        {"a saved place on the screen", QPoint(100, 50), one, 0, QPoint(100, 50)},
        {"on the second screen", QPoint(2000, 100), two, 0, QPoint(2000, 100)},
        {"a screen that is gone: centred on the primary", QPoint(5000, 100), one, 0,
         QPoint(522, 170)},
        {"half off the only screen: pulled on", QPoint(1500, 700), one, 0, QPoint(1045, 340)},
        {"above and left of it: pulled on", QPoint(-300, -20), one, 0, QPoint(0, 0)},
        {"centred on a second primary", std::nullopt, two, 1, QPoint(2122, 142)},
        {"a damaged store's extremes: centred", QPoint(-2147483647 - 1, 2147483647), one, 0,
         QPoint(522, 170)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeWindow(window, c.saved, c.screens, c.primary), c.expected) << c.label;
}

TEST(WindowPlacement, AFirstRunUsesTheRoomOfALargeScreenAndFitsASmallOne)
{
    const QSize preferred(875, 700), least(800, 600);
    struct Case
    {
        const char* label;
        QRect screen;
        QSize expected;
    };
    // The title bar's 40 pixels come off the height first: 728 leaves 688, which caps the
    // preferred 700. For 1400, two thirds of 1360 is about 907, and the width keeps the preferred
    // 5:4 shape at 1133.
    const Case cases[] = {
        {"a laptop's screen: as preferred, within it", QRect(0, 0, 1366, 728), QSize(875, 688)},
        {"a large screen: two thirds of its height", QRect(0, 0, 2560, 1400), QSize(1133, 907)},
        {"a screen smaller than preferred: the screen", QRect(0, 0, 1024, 640), QSize(875, 600)},
        {"no screen known", QRect(), QSize(875, 700)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstRunSize(preferred, least, c.screen), c.expected) << c.label;
}

// The computer keyboard's window opened 102 pixels below a 1000-pixel screen and over the main
// window's status line; a stored place of INT_MIN or INT_MAX overflowed the check and put it off
// every screen.
TEST(WindowPlacement, TheKeyboardGoesBelowTheMainWindowOrAboveItAndStaysOnTheScreen)
{
    const QSize keyboard(600, 200); // 240 tall with the title bar
    const QList<QRect> screen = {QRect(0, 0, 1280, 1000)};
    struct Case
    {
        const char* label;
        QRect main;
        std::optional<QPoint> saved;
        QPoint expected;
    };
    // The y of 607 is 8 past the main window's last pixel row, 599, and 152 is 400 less the
    // keyboard's 240 and the same 8.
    const Case cases[] = {
        {"room below", QRect(100, 100, 900, 500), std::nullopt, QPoint(100, 607)},
        {"no room below: above", QRect(100, 400, 900, 590), std::nullopt, QPoint(100, 152)},
        {"no room at all: centred on the screen", QRect(0, 0, 1280, 1000), std::nullopt,
         QPoint(340, 380)},
        {"a saved place", QRect(100, 100, 900, 500), QPoint(20, 30), QPoint(20, 30)},
        {"a saved place half off: pulled on", QRect(100, 100, 900, 500), QPoint(1000, 900),
         QPoint(680, 760)},
        {"a damaged store's extremes", QRect(100, 100, 900, 500),
         QPoint(-2147483647 - 1, 2147483647), QPoint(100, 607)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeBesideMainWindow(keyboard, c.main, c.saved, screen, 0), c.expected)
            << c.label;
}
