#pragma once

// Real MIDI ports without hardware: a JACK server on its dummy back end, private to this test
// process (its own server name), and a keyboard that plays into a virtual JACK output port.
// Clients of this process reach the server through JACK_DEFAULT_SERVER, which the server
// sets while it runs.

#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class RtMidiOut;

namespace testmidi {

class JackServer
{
public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool isRunning() const { return running; }
    // Stops the server, as a crash or a logout would, and starts it again; false, with the
    // problem noted, when it does not come back.
    void stop();
    bool start();
    // Why it is not running, for a skipped test.
    const QString& problem() const { return why; }

private:
    int turn = -1; // the lock that lets one test's server run at a time
    QProcess server;
    QString name;
    bool running = false;
    QString why;
};

// A MIDI keyboard as another program would offer it: a virtual output port on JACK.
class Keyboard
{
public:
    explicit Keyboard(const std::string& portName);
    ~Keyboard();

    // The port's name as MIDI inputs list it ("client:port").
    std::string listedName() const;
    void press(int note, int velocity = 100, int channel = 0);
    // A note-off, or a note-on with velocity 0 as running-status keyboards send it.
    void release(int note, bool asZeroVelocity = false, int channel = 0);
    // JACK makes a new connection at a later cycle, so the first keys after a port is opened
    // can be lost: taps `note` every 100 ms until `heard` says it arrived (false after 3 s).
    bool tapUntilHeard(int note, const std::function<bool()>& heard);
    // Waits until an input has connected to the port, so a key held from the first is heard
    // (false after 3 s).
    bool waitUntilConnected();

private:
    std::unique_ptr<RtMidiOut> out;
    std::string port;
};

} // namespace testmidi
