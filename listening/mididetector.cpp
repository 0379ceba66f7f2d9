/*
 * Opens one RtMidi client per input port and reports the first key that goes down on one of them,
 * or a timeout. A key passes from RtMidi's thread through an atomic flag to a queued call on the
 * detector's thread, which closes the ports and then emits. start() first closes whatever an
 * earlier run left open, so it can be called again.
 */
#include "listening/mididetector.h"

#include "listening/midiclient.h"
#include "listening/midimessage.h"

#include <rtmidi/RtMidi.h>

#include <QDebug>

namespace {

bool isMidiThrough(const std::string& name)
{
    return QString::fromStdString(name).contains(QLatin1String("Midi Through"),
                                                 Qt::CaseInsensitive);
}

} // namespace

MidiDetector::MidiDetector(QObject* parent) : QObject(parent)
{
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, [this] {
        // Set before the ports close, so a key arriving while they do is dropped.
        done = true;
        stopListeners();
        emit timedOut();
    });
}

MidiDetector::~MidiDetector()
{
    stopListeners();
}

void MidiDetector::start(int timeoutMs)
{
    timeout.stop();
    stopListeners();
    done = false;

    const auto probe = openMidiInClient("MIDI detector");
    if (!probe)
        return;
    const auto names = midiPortNames(*probe);
    for (unsigned i = 0; i < names.size(); ++i) {
        if (isMidiThrough(names[i]))
            continue;
        // The callback is given this object's address, so it lives on the heap: the vector may
        // move its pointers as it grows, but the listener stays put.
        auto listener = std::make_unique<Listener>();
        listener->port = i;
        listener->name = QString::fromStdString(names[i]);
        listener->detector = this;
        try {
            listener->client = openMidiInClient("MIDI detector");
            if (!listener->client)
                continue;
            listener->client->openPort(i, kMidiInPortName);
            listener->client->ignoreTypes(true, true, true);
            listener->client->setCallback(&MidiDetector::callback, listener.get());
        } catch (const RtMidiError& e) {
            qWarning().noquote() << "MidiDetector: couldn't open"
                                 << QString::fromStdString(names[i]) << ":"
                                 << QString::fromStdString(e.getMessage());
            continue;
        }
        listeners.push_back(std::move(listener));
    }
    timeout.start(timeoutMs);
}

void MidiDetector::stop()
{
    timeout.stop();
    stopListeners();
}

void MidiDetector::stopListeners()
{
    for (auto& listener : listeners) {
        if (listener->client && listener->client->isPortOpen()) {
            listener->client->cancelCallback();
            listener->client->closePort();
        }
    }
    listeners.clear();
}

void MidiDetector::onNoteDetected(int note, const QString& portName)
{
    timeout.stop();
    stopListeners();
    port = portName;
    emit detected(note);
}

void MidiDetector::callback(double /*deltaTime*/, std::vector<unsigned char>* message,
                            void* userData)
{
    auto* listener = static_cast<Listener*>(userData);
    if (!message)
        return;
    const MidiKeyEvent event = readMidiKeyEvent(*message);
    if (event.kind != MidiKeyEvent::On)
        return;
    MidiDetector* detector = listener->detector;
    // If two keyboards send a key together, the first exchange finds false and goes on to queue
    // its note; the second finds true and returns.
    if (detector->done.exchange(true))
        return;
    // Handling the key here would have RtMidi's thread destroy the very client that is calling.
    // The note and name are copied, since the listener may be gone when the call runs.
    QMetaObject::invokeMethod(
        detector,
        [detector, note = event.note, name = listener->name] {
            detector->onNoteDetected(note, name);
        },
        Qt::QueuedConnection);
}
