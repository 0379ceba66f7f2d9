/*
 * Holds at most one request to keep the display awake, through the backend chosen at construction.
 * inhibit() picks the path; each path stores its handle in cookie and sets active only once the
 * request has succeeded. release() gives that cookie back to the same backend and clears both, and
 * the destructor calls it, so a hold is returned when the object goes.
 */
#include "platform/screensaverinhibitor.h"

#include "platform/macpower.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>

namespace {

constexpr auto kService = "org.freedesktop.ScreenSaver";
constexpr auto kPath = "/org/freedesktop/ScreenSaver";
// The bus calls here block their thread, so this bounds the wait for a service that doesn't
// answer.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage callScreenSaver(QDBus::CallMode mode, const QString& method,
                             const QList<QVariant>& arguments)
{
    // The service's name is also its interface name, hence kService twice.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, mode, kCallTimeoutMs);
}

} // namespace

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    release();
}

ScreenSaverInhibitor::Backend ScreenSaverInhibitor::nativeBackend()
{
#ifdef Q_OS_MACOS
    return Backend::PowerAssertion;
#else
    return Backend::DesktopBus;
#endif
}

bool ScreenSaverInhibitor::inhibit(const QString& reason)
{
    // A second request would overwrite cookie, and the first hold could then no longer be given
    // back.
    if (active)
        return true;
    return backend == Backend::PowerAssertion ? inhibitWithAssertion(reason) : inhibitOnBus(reason);
}

bool ScreenSaverInhibitor::inhibitWithAssertion(const QString& reason)
{
    macpower::AssertionId id = 0;
    const int result = macpower::createAssertion(
        QLatin1String(macpower::kPreventUserIdleDisplaySleep), macpower::kLevelOn, reason, &id);
    if (result != macpower::kSuccess) {
        qWarning() << "IOPMAssertionCreateWithName failed:" << result;
        return false;
    }
    cookie = id;
    active = true;
    return true;
}

bool ScreenSaverInhibitor::inhibitOnBus(const QString& reason)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        qWarning() << "The display may sleep while listening: no session bus";
        return false;
    }
    const QDBusReply<uint> reply = callScreenSaver(QDBus::Block, QStringLiteral("Inhibit"),
                                                   {QCoreApplication::applicationName(), reason});
    // The reply is also invalid when it carries something other than a uint, so cookie is only
    // taken from a real one.
    if (!reply.isValid()) {
        qWarning().noquote() << "The display may sleep while listening:" << reply.error().message();
        return false;
    }
    cookie = reply.value();
    active = true;
    return true;
}

void ScreenSaverInhibitor::release()
{
    if (!active)
        return;
    if (backend == Backend::PowerAssertion)
        macpower::releaseAssertion(cookie);
    else
        callScreenSaver(QDBus::Block, QStringLiteral("UnInhibit"), {cookie});
    active = false;
    cookie = 0;
}
