#pragma once

// Keeps the display awake while the program listens: a player may not touch the computer for a
// long time. On Linux it asks the desktop's screen-saver service on the session D-Bus
// (org.freedesktop.ScreenSaver); on macOS it holds a power assertion that prevents idle display
// sleep (macpower.h). Where neither can be had, it says so and the program runs on.

#include <QString>

#include <cstdint>

class ScreenSaverInhibitor
{
public:
    enum class Backend
    {
        DesktopBus,
        PowerAssertion
    };
    // The one this system has: the power assertion on macOS, the desktop bus elsewhere.
    static Backend nativeBackend();

    explicit ScreenSaverInhibitor(Backend backend = nativeBackend()) : backend(backend) {}
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // True when the display is kept awake (already, or from now on).
    bool inhibit(const QString& reason);
    // Harmless when nothing is held.
    void release();
    bool isActive() const { return active; }

private:
    bool inhibitOnBus(const QString& reason);
    bool inhibitWithAssertion(const QString& reason);

    Backend backend;
    bool active = false;
    std::uint32_t cookie = 0; // the bus's cookie, or the assertion's id
};
