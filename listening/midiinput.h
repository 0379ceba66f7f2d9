#pragma once

// One MIDI input port turned into two Qt signals. The port list is RtMidi's input ports in its
// order, then "Computer Keyboard" (the on-screen keyboard window, which feeds the same
// played-note path).
//
// Threads: RtMidi calls `callback` on its own thread, which only emits; the receivers live on
// the GUI thread, so Qt delivers the signals there as queued calls. Every other call is made
// on the GUI thread.

#include "listening/midiport.h"

#include <memory>
#include <vector>

class RtMidiIn;

class MidiInput : public MidiPort
{
    Q_OBJECT

public:
    static constexpr auto kComputerKeyboard = "Computer Keyboard";

    explicit MidiInput(QObject* parent = nullptr);
    ~MidiInput() override;

    unsigned devicePortCount() const;
    QStringList portNames() const override;
    QString apiName() const override;
    bool isAvailable() const override { return midiIn != nullptr && !isDead(); }
    // Whether the client's server (JACK) has stopped since it was made: the client is then let
    // go without a call into it, and lists no ports.
    bool isDead() const override;
    // True when its ports come and go without notice, so only a fresh listing shows a change
    // (ALSA); false for JACK, whose changes jackwatch reports.
    bool needsPolling() const override { return jackEpoch < 0; }

    // The computer keyboard's index is devicePortCount(); opening it opens the program's
    // VirtualKeyboard (which shows its window) and forwards its notes as a device's.
    bool openPort(unsigned index) override;
    void closePort() override;

    static void callback(double deltaTime, std::vector<unsigned char>* message, void* userData);

private:
    std::unique_ptr<RtMidiIn> midiIn;
    int jackEpoch = -1; // the JACK server's epoch when the client was made; -1 for other APIs
    bool keyboardOpen = false;
    QMetaObject::Connection keyboardOn, keyboardOff;
};
