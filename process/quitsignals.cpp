#include "process/quitsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};
bool g_quitRequested = false;
volatile std::sig_atomic_t g_signalled = 0;

// Notes every quit event the application receives, whoever posted it.
class QuitWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            g_quitRequested = true;
        return false;
    }
};

void onSignal(int number)
{
    g_signalled = 1;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

bool quitRequested()
{
    return g_quitRequested || g_signalled;
}

bool quitBySignal()
{
    return g_signalled;
}

void quitOnTerminationSignals()
{
    if (g_signalPipe[0] >= 0)
        return;
    QCoreApplication::instance()->installEventFilter(new QuitWatcher(QCoreApplication::instance()));
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        qWarning() << "No quit on termination signals: socketpair failed";
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(g_signalPipe[1], &byte, 1) == 1)
            qInfo() << "Quitting on signal" << static_cast<int>(byte);
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
