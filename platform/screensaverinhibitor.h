#pragma once

// Keeps the display awake while the program listens: a player may not touch the computer for a
// long time. On Linux it asks the desktop's screen-saver service on the session D-Bus
// (org.freedesktop.ScreenSaver); where there is none, it says so once and the program runs on.

#include <QString>

#include <cstdint>

class ScreenSaverInhibitor
{
public:
    ScreenSaverInhibitor() = default;
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // True when the display is kept awake (already, or from now on).
    bool inhibit(const QString& reason);
    // Harmless when nothing is held.
    void release();
    bool isActive() const { return active; }

private:
    bool active = false;
    std::uint32_t cookie = 0;
};
