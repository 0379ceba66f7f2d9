/*
 * Runs a JACK server as a child process and plays MIDI notes into it from this process.
 * Constructing a JackServer waits for its turn, then calls start(), whose failure does not throw
 * but shows in isRunning() and problem(). The server name goes into the environment, where JACK
 * clients opened later in this process look for it, so a Keyboard needs a running server before it
 * is built. Its wait methods poll while pumping Qt events, so they belong on the thread whose
 * event loop delivers the input under test.
 */
#include "jackserver.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testmidi {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Lists the server's ports and takes a clean exit as proof that clients can connect. The tool
// inherits JACK_DEFAULT_SERVER, so that must be set first.
bool serverAnswers(const QString& jackLsp)
{
    QProcess lsp;
    lsp.start(jackLsp, {});
    return lsp.waitForFinished(3000) && lsp.exitStatus() == QProcess::NormalExit &&
           lsp.exitCode() == 0;
}

} // namespace

JackServer::JackServer()
    : name(QStringLiteral("pelicorda-test-%1").arg(QCoreApplication::applicationPid()))
{
    // JACK servers keep one registry in shared memory: one starting or stopping while another's
    // clients connect has taken a client's semaphore away. Tests running side by side take
    // turns with their servers.
    turn = ::open("/tmp/pelicorda-tests-jack.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    // Blocks until no other process holds the lock. It stays held across stop() and start(), so a
    // restart never gives up the turn.
    if (turn >= 0)
        ::flock(turn, LOCK_EX);
    start();
}

bool JackServer::start()
{
    running = false;
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    const QString jackLsp = QStandardPaths::findExecutable(QStringLiteral("jack_lsp"));
    if (jackd.isEmpty() || jackLsp.isEmpty()) {
        why = QStringLiteral("jackd is not installed");
        return false;
    }
    qputenv("JACK_DEFAULT_SERVER", name.toUtf8());
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    // Brings jackd's error output into readAll() below, so the reason for a failure reaches the
    // message.
    server.setProcessChannelMode(QProcess::MergedChannels);
    // A busy machine may take longer than JACK's half a second to set up a client.
    server.start(jackd, {QStringLiteral("--no-realtime"), QStringLiteral("-n"), name,
                         QStringLiteral("-t"), QStringLiteral("10000"), QStringLiteral("-d"),
                         QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000")});
    if (!server.waitForStarted(kStartTimeoutMs)) {
        why = QStringLiteral("jackd did not start");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process does not yet accept clients, hence the polling. The limit is tested
    // between probes: one begun at 9.9 s may still run for its own 3 s.
    while (clock.elapsed() < kStartTimeoutMs && server.state() == QProcess::Running) {
        if (serverAnswers(jackLsp)) {
            running = true;
            return true;
        }
        QThread::msleep(100);
    }
    why = QStringLiteral("jackd did not answer: ") + QString::fromLocal8Bit(server.readAll());
    return false;
}

void JackServer::stop()
{
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        // Reaps the process after a kill, so that start() can use the same QProcess again; returns
        // at once if it has already ended.
        server.waitForFinished(2000);
    }
    running = false;
}

JackServer::~JackServer()
{
    // The server must be gone before the lock is released, or the next one could start while this
    // one is stopping.
    stop();
    qunsetenv("JACK_DEFAULT_SERVER");
    if (turn >= 0)
        ::close(turn); // and the next test's server may start
}

Keyboard::Keyboard(const std::string& portName)
    : out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "RtMidi Output Client")), port(portName)
{
    out->openVirtualPort(portName);
}

// Defined here because RtMidiOut is only forward declared in the header, and unique_ptr needs the
// complete type to delete it.
Keyboard::~Keyboard() = default;

std::string Keyboard::listedName() const
{
    RtMidiIn probe(RtMidi::UNIX_JACK);
    for (unsigned i = 0; i < probe.getPortCount(); ++i) {
        const std::string name = probe.getPortName(i);
        // Compares the tail: port "Keys" matches "client:Keys". The size test keeps the
        // subtraction from wrapping around on shorter names.
        if (name.size() >= port.size() &&
            name.compare(name.size() - port.size(), port.size(), port) == 0)
            return name;
    }
    return {};
}

void Keyboard::press(int note, int velocity, int channel)
{
    // The channel fills the low four bits, so it must be 0 to 15: channel 2 gives 0x92.
    std::vector<unsigned char> message{static_cast<unsigned char>(0x90 | channel),
                                       static_cast<unsigned char>(note),
                                       static_cast<unsigned char>(velocity)};
    out->sendMessage(&message);
}

void Keyboard::release(int note, bool asZeroVelocity, int channel)
{
    const int status = asZeroVelocity ? 0x90 : 0x80;
    std::vector<unsigned char> message{static_cast<unsigned char>(status | channel),
                                       static_cast<unsigned char>(note), 0};
    out->sendMessage(&message);
}

bool Keyboard::waitUntilConnected()
{
    // JackNoStartServer makes this fail when no server runs, instead of launching one.
    jack_client_t* client = jack_client_open("pelicorda-test-probe", JackNoStartServer, nullptr);
    if (!client)
        return false;
    const std::string name = listedName();
    jack_port_t* ours = name.empty() ? nullptr : jack_port_by_name(client, name.c_str());
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    while (ours && !connected && clock.elapsed() < 3000) {
        connected = jack_port_connected(ours) > 0;
        if (!connected) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    jack_client_close(client);
    return connected;
}

bool Keyboard::tapUntilHeard(int note, const std::function<bool()>& heard)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        // Repeats about every 100 ms, so the receiver may get several notes before heard() is
        // true; tests should not count them.
        press(note);
        release(note);
        const qint64 tapped = clock.elapsed();
        while (clock.elapsed() - tapped < 100) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (heard())
                return true;
            QThread::msleep(5);
        }
    }
    return false;
}

} // namespace testmidi
