// The display is kept awake while the window listens: the screen-saver service it asks is a
// fake one on a private session bus, answering on a thread of its own.

#include "mainwindow/mainwindow.h"
#include "platform/screensaverinhibitor.h"

#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

// Counts the calls and hands out one fixed cookie. Its slots run on the service thread while the
// test reads the counters from its own, so they are atomic.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    static constexpr uint kCookie = 42;
    std::atomic<int> inhibits{0};
    std::atomic<int> releases{0};
    std::atomic<uint> released{0};

public slots:
    uint Inhibit(const QString&, const QString&)
    {
        ++inhibits;
        return kCookie;
    }
    void UnInhibit(uint cookie)
    {
        // Stored before the count goes up: once the test sees releases at 1, the cookie is already
        // there.
        released = cookie;
        ++releases;
    }
};

TEST(ScreenSaver, TheDisplayIsKeptAwakeWhileTheWindowListens)
{
    QProcess daemon;
    // The daemon prints its address to standard output, from where the test reads it.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000))
        GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Set before the inhibitor first needs the session bus, so that it reaches the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // Without the service, nothing is held and releasing is harmless.
    {
        ScreenSaverInhibitor alone;
        EXPECT_FALSE(alone.inhibit("test"));
        alone.release();
        alone.release();
    }

    // The count is checked right after startListening(), with no event loop run between, so the
    // service must answer while the test's thread is busy.
    QThread serviceThread;
    auto* fake = new FakeScreenSaver;
    fake->moveToThread(&serviceThread);
    serviceThread.start();
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), "fake-screensaver");
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(
        bus.registerObject("/org/freedesktop/ScreenSaver", fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));

    testsupport::resetStoredSettings();
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    {
        // The inner scope destroys the window, which must release the display; the wait below
        // allows that call time to arrive.
        MainWindow window;
        window.settingsRestore();
        window.show();
        EXPECT_EQ(fake->inhibits, 0) << "not before listening";
        window.startListening();
        EXPECT_EQ(fake->inhibits, 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake->releases == 1; }, 3000))
        << "released with the window";
    EXPECT_EQ(fake->released, FakeScreenSaver::kCookie);

    bus.unregisterService("org.freedesktop.ScreenSaver");
    QDBusConnection::disconnectFromBus("fake-screensaver");
    // The thread has to end before its object is deleted from here, and the daemon goes last,
    // after its clients.
    serviceThread.quit();
    serviceThread.wait();
    delete fake;
    daemon.kill();
    daemon.waitForFinished();
}

#include "screensaver_test.moc"
