#pragma once

// Where the window opens: at its saved place when that is still on a screen, else centred on
// the primary screen, and always pulled wholly onto the screens.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The desktop now: each screen's available geometry, and which one is the primary.
struct ScreenLayout
{
    QList<QRect> available;
    int primary = 0;
};
ScreenLayout currentScreens();

// A first run's size on a screen of `available` geometry: `preferred`, grown in its proportions
// to two thirds of a larger screen so the staff and the neck have the room, and never larger
// than the screen nor smaller than `least`.
QSize firstRunSize(QSize preferred, QSize least, QRect available);

// `available` holds each screen's available geometry; `primary` indexes it. The result is the
// window's top-left corner. The window is taken as 40 pixels taller, for its title bar.
QPoint placeWindow(QSize windowSize, std::optional<QPoint> saved, const QList<QRect>& available,
                   int primary);

// A window that belongs beside the main one (the computer keyboard's): at its saved place when
// that is on a screen, else just below the main window's frame, or just above it when there is
// no room below, so it covers neither the main window's status line nor runs off the screen.
// Always wholly on a screen.
QPoint placeBesideMainWindow(QSize windowSize, QRect mainFrame, std::optional<QPoint> saved,
                             const QList<QRect>& available, int primary);
