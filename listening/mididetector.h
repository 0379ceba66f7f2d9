#pragma once

// Waits for the first key pressed on any MIDI input port, for dialogs that ask the player to
// play a note on the keyboard. Ports named "Midi Through" are left out.
//
// Threads: RtMidi calls `callback` on its own threads; it only flips an atomic flag and queues
// a call to the GUI thread, so at most one note (or the timeout) is reported per start().

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class RtMidiIn;

class MidiDetector : public QObject
{
    Q_OBJECT

public:
    explicit MidiDetector(QObject* parent = nullptr);
    ~MidiDetector() override;

    void start(int timeoutMs);
    void stop();
    // How many ports the last start() listens to.
    std::size_t listeningPortCount() const { return listeners.size(); }
    // The name of the port whose key was reported last.
    const QString& detectedPort() const { return port; }

    static void callback(double deltaTime, std::vector<unsigned char>* message, void* userData);

signals:
    void detected(int note);
    void timedOut();

private:
    struct Listener
    {
        std::unique_ptr<RtMidiIn> client;
        unsigned port = 0;
        QString name;
        MidiDetector* detector = nullptr;
    };

    void onNoteDetected(int note, const QString& portName);
    void stopListeners();

    std::vector<std::unique_ptr<Listener>> listeners;
    QTimer timeout;
    std::atomic<bool> done{false};
    QString port;
};
