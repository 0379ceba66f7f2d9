/*
 * Works out where windows open, as plain geometry on QRect and QPoint. currentScreens is the one
 * function here that asks Qt about the desktop; the others get the screens as arguments, so
 * made-up layouts can be passed in. placeBesideMainWindow picks a wanted corner and hands it to
 * placeWindow as if it were a saved one, so the fitting to the screens happens in one place. The
 * heights compared with a screen include kTitleBarAllowance, while the corner returned is that of
 * the taller rectangle.
 */
#include "mainwindow/windowplacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <cstdlib>

namespace {

constexpr int kTitleBarAllowance = 40;
constexpr int kMinimumOverlap = 50; // of a saved place with a screen, in each direction
// No desktop reaches this far; a stored place beyond it is damage, and adding the window's size
// to it could overflow.
constexpr int kFarthestCoordinate = 1 << 20;
// Left free between the main frame and the window beside it, whether that goes below or above.
constexpr int kGapToMainWindow = 8;

bool plausible(QPoint p)
{
    return std::abs(p.x()) <= kFarthestCoordinate && std::abs(p.y()) <= kFarthestCoordinate;
}

} // namespace

ScreenLayout currentScreens()
{
    // primary stays 0 if no screen in the list matches, which placeWindow reads as the first
    // screen.
    ScreenLayout layout;
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        layout.available << screens[i]->availableGeometry();
        if (screens[i] == QGuiApplication::primaryScreen())
            layout.primary = i;
    }
    return layout;
}

QPoint placeBesideMainWindow(QSize windowSize, QRect mainFrame, std::optional<QPoint> saved,
                             const QList<QRect>& available, int primary)
{
    if (saved && plausible(*saved))
        return placeWindow(windowSize, saved, available, primary);
    const int height = windowSize.height() + kTitleBarAllowance;
    QPoint wanted(mainFrame.left(), mainFrame.bottom() + kGapToMainWindow);
    for (const QRect& screen : available) {
        if (!screen.contains(mainFrame.center()))
            continue;
        // QRect::bottom() is the last row inside, hence the - 1. With screen rows 0 to 1079, a
        // main frame from 300 to 999 and a window 200 high (240 with its bar), below would end at
        // 1007 + 239 = 1246, so it goes above, at 300 - 8 - 240 = 52. With room on neither side it
        // stays below and placeWindow pulls it up.
        if (wanted.y() + height - 1 > screen.bottom() &&
            mainFrame.top() - kGapToMainWindow - height >= screen.top())
            wanted.setY(mainFrame.top() - kGapToMainWindow - height);
        break;
    }
    return placeWindow(windowSize, wanted, available, primary);
}

QSize firstRunSize(QSize preferred, QSize least, QRect available)
{
    if (available.isEmpty())
        return preferred;
    // Example: 600x400 preferred on 1500x940 leaves room for 1500x900; two thirds is 1000x600, and
    // 600x400 grows in proportion to 900x600.
    const QSize room = available.size() - QSize(0, kTitleBarAllowance);
    const QSize grown = preferred.scaled(room * 2 / 3, Qt::KeepAspectRatio);
    // The order settles conflicts: the room caps the preferred size, and `least` comes last, so it
    // wins even over a screen too small for it.
    return grown.expandedTo(preferred).boundedTo(room).expandedTo(least);
}

QPoint placeWindow(QSize windowSize, std::optional<QPoint> saved, const QList<QRect>& available,
                   int primary)
{
    if (available.isEmpty())
        return saved.value_or(QPoint(0, 0));
    QRect rect(QPoint(0, 0), windowSize + QSize(0, kTitleBarAllowance));
    std::optional<QRect> chosen;
    if (saved && plausible(*saved)) {
        rect.moveTo(*saved);
        for (const QRect& screen : available) {
            const QRect overlap = screen.intersected(rect);
            // The first screen in list order with enough overlap is chosen, even if a later one
            // holds more of the window. A strip of exactly 50 pixels does not count.
            if (overlap.width() > kMinimumOverlap && overlap.height() > kMinimumOverlap) {
                chosen = screen;
                break;
            }
        }
    }
    if (!chosen) {
        // value() falls back to the first screen when `primary` is out of range.
        chosen = available.value(primary, available.front());
        rect.moveCenter(chosen->center());
    }

    QRegion screens;
    for (const QRect& screen : available)
        screens += screen;
    // Tested against all screens together, so a window lying across two adjoining ones stays where
    // it is. Only when some part is on no screen is it moved into the chosen one.
    if (!QRegion(rect).subtracted(screens).isEmpty()) {
        if (rect.right() > chosen->right())
            rect.moveRight(chosen->right());
        if (rect.bottom() > chosen->bottom())
            rect.moveBottom(chosen->bottom());
        // Left and top come after right and bottom so that they win for a window larger than the
        // screen: 2000 wide on columns 0 to 1919, it is first moved to -80, then back to 0,
        // keeping its top-left corner in view.
        if (rect.left() < chosen->left())
            rect.moveLeft(chosen->left());
        if (rect.top() < chosen->top())
            rect.moveTop(chosen->top());
    }
    return rect.topLeft();
}
