#pragma once

// What the program asks of a MIDI input: its port list, one port open at a time, and the notes
// of that port as two signals. MidiInput is the real one, on RtMidi; tests list ports of their
// own.

#include <QObject>
#include <QString>
#include <QStringList>

class MidiPort : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QStringList portNames() const = 0;
    virtual bool isAvailable() const = 0;
    virtual QString apiName() const = 0;
    // Whether the client's server has stopped since it was made: it then lists no ports.
    virtual bool isDead() const = 0;
    // True when ports come and go without notice, so only a fresh listing shows a change.
    virtual bool needsPolling() const = 0;
    // Opens the port at that index of portNames(), closing any other.
    virtual bool openPort(unsigned index) = 0;
    virtual void closePort() = 0;

signals:
    void noteOn(int note, int velocity);
    void noteOff(int note);
};
