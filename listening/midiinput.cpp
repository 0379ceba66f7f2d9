/*
 * Puts RtMidi's ports and the virtual keyboard behind one index, the keyboard's following the last
 * device port. Both end in the same noteOn and noteOff signals, and a successful opening of one
 * closes the other. On JACK the object remembers the server's epoch from when its client was made;
 * once that differs, it lists no more device ports and closePort() gives the client up for good.
 */
#include "listening/midiinput.h"

#include "listening/jackwatch.h"
#include "listening/midiclient.h"
#include "listening/midimessage.h"
#include "listening/virtualkeyboard.h"

#include <rtmidi/RtMidi.h>

#include <QDebug>

MidiInput::MidiInput(QObject* parent) : MidiPort(parent), midiIn(openMidiInClient("MIDI"))
{
    // If the watch can't be set up the epoch stays -1, so the input counts as one to poll and
    // never as dead.
    if (midiIn && midiIn->getCurrentApi() == RtMidi::UNIX_JACK && jackwatch::watch())
        jackEpoch = jackwatch::serverEpoch();
}

bool MidiInput::isDead() const
{
    return jackEpoch >= 0 && jackwatch::serverEpoch() != jackEpoch;
}

MidiInput::~MidiInput()
{
    // Has to come before midiIn is destroyed: a dead client is released here, which leaves the
    // member nothing to delete.
    closePort();
}

unsigned MidiInput::devicePortCount() const
{
    return isAvailable() ? static_cast<unsigned>(midiPortNames(*midiIn).size()) : 0;
}

QStringList MidiInput::portNames() const
{
    QStringList names;
    if (isAvailable()) {
        for (const auto& name : midiPortNames(*midiIn))
            names << QString::fromStdString(name);
    }
    names << QLatin1String(kComputerKeyboard);
    return names;
}

QString MidiInput::apiName() const
{
    return midiIn ? QString::fromStdString(RtMidi::getApiDisplayName(midiIn->getCurrentApi()))
                  : QString();
}

bool MidiInput::openPort(unsigned index)
{
    // With two device ports, 0 and 1 are theirs and 2 is the keyboard. With no client or a dead
    // one the count is 0, so index 0 is the keyboard.
    if (index == devicePortCount()) {
        // Also drops the connections of a keyboard already open, which would otherwise deliver
        // each note twice.
        closePort();
        keyboardOpen = true;
        VirtualKeyboard& keyboard = appVirtualKeyboard();
        keyboardOn = connect(&keyboard, &VirtualKeyboard::noteOn, this, &MidiInput::noteOn);
        keyboardOff = connect(&keyboard, &VirtualKeyboard::noteOff, this, &MidiInput::noteOff);
        keyboard.open();
        return true;
    }
    if (!isAvailable()) {
        qWarning() << "MIDI unavailable";
        return false;
    }
    closePort();
    try {
        midiIn->openPort(index, kMidiInPortName);
        midiIn->ignoreTypes(true, true, true);
        midiIn->setCallback(&MidiInput::callback, this);
    } catch (const RtMidiError& e) {
        qWarning().noquote() << "MIDI open failed:" << QString::fromStdString(e.getMessage());
        return false;
    }
    return true;
}

void MidiInput::closePort()
{
    if (keyboardOpen) {
        keyboardOpen = false;
        // The keyboard's last note-offs still reach the receivers.
        appVirtualKeyboard().close();
        disconnect(keyboardOn);
        disconnect(keyboardOff);
    }
    if (midiIn && isDead()) {
        // Its server has gone: closing the port would call into it. The client is left as it is.
        qInfo() << "MIDI client of a stopped JACK server let go";
        (void)midiIn.release();
        // midiIn is null from here on, so isAvailable() stays false and the port list holds the
        // keyboard alone.
        return;
    }
    if (midiIn && midiIn->isPortOpen()) {
        midiIn->cancelCallback();
        midiIn->closePort();
    }
}

void MidiInput::callback(double /*deltaTime*/, std::vector<unsigned char>* message, void* userData)
{
    auto* self = static_cast<MidiInput*>(userData);
    if (!message)
        return;
    const MidiKeyEvent event = readMidiKeyEvent(*message);
    if (event.kind == MidiKeyEvent::On)
        emit self->noteOn(event.note, event.velocity);
    else if (event.kind == MidiKeyEvent::Off)
        emit self->noteOff(event.note);
}
