/*
 * Switches the program between an audio device and a MIDI port, keeping the settings, the held
 * keys and the pipeline in step. The connect methods do the switching; choose(),
 * applyForInstrument() and chooseKind() decide what to connect and go through them. A timer runs
 * checkMidiDevice(), which moves to audio when a keyboard disappears and keeps its name in
 * awaitedMidiDevice until it can be opened again. While that name is set, the settings say audio,
 * so currentInput() and chosenInput() differ.
 */
#include "practice/inputcontroller.h"

#include "listening/heldkeys.h"
#include "listening/jackwatch.h"
#include "listening/listeningpipeline.h"
#include "listening/midiinput.h"
#include "storage/appsettings.h"

#include <QDebug>
#include <QTimer>

namespace {

QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

InputController::InputController(ListeningPipeline& pipeline, HeldKeys& keys, AppSettings& settings,
                                 QSettings& store, QObject* parent)
    : QObject(parent), pipeline(pipeline), keys(keys), settings(settings), store(store),
      makePort([] { return std::make_unique<MidiInput>(); })
{
    auto* watch = new QTimer(this);
    watch->setInterval(kWatchIntervalMs);
    connect(watch, &QTimer::timeout, this, &InputController::checkMidiDevice);
    watch->start();
    // Only messages and a level reset follow here: settings.audioDeviceName keeps the lost
    // device's name, so the stored choice outlives the replacement.
    connect(&pipeline, &ListeningPipeline::deviceLost, this,
            [this](const QString& lost, const QString& replacement) {
                emit statusMessage(
                    replacement.isEmpty()
                        ? tr("The recording device \"%1\" is gone, and there is no other to "
                             "listen to")
                              .arg(lost)
                        : tr("The recording device \"%1\" is gone: listening to \"%2\" until it "
                             "is back")
                              .arg(lost, replacement));
                emit levelReset();
            });
    connect(&pipeline, &ListeningPipeline::deviceReturned, this, [this](const QString& name) {
        emit statusMessage(tr("Listening to \"%1\" again").arg(name));
        emit levelReset();
    });
}

InputController::~InputController() = default;

void InputController::openStoredAudio()
{
    pipeline.connectDevice(settings.audioDeviceName);
    adoptLooseAudioMatch();
    emit listeningTextChanged(tr("  Listening to %1").arg(audioDeviceDescription()));
}

// True without doing anything when audio is the stored input. A MIDI port that fails is not
// replaced here; the caller gets false.
bool InputController::connectStoredInput()
{
    return !settings.useMidiInput || connectMidi(settings.midiDeviceName);
}

void InputController::connectAudio(std::string_view name)
{
    // A copy first: the name may be the stored one, which the assignment below replaces.
    const std::string device(name);
    // Every switch to audio gives up the awaited keyboard, so a caller that still wants it back
    // must set the name after this call.
    awaitedMidiDevice.clear();
    if (port)
        port->closePort();
    keys.clear();
    settings.audioDeviceName = device;
    settings.useMidiInput = false;
    pipeline.connectDevice(device);
    adoptLooseAudioMatch();
    qDebug().noquote() << "Listening to " + fromStd(pipeline.audioSource().getDeviceName());
    emit inputChanged(false);
    pipeline.startCalibration();
}

// The old port is destroyed before the new one is made, and its signal connections go with it, so
// no key is reported twice. On failure useMidiInput is already false, but the pipeline has not
// been told to open audio: that is left to connectMidiOrAudio().
bool InputController::connectMidi(std::string_view name)
{
    awaitedMidiDevice.clear();
    port.reset();
    keys.clear();
    port = makePort();
    const QString wanted = fromStd(name);
    // The name must match a listed one exactly; its place in the list is the number openPort()
    // takes, and -1 means it is not there.
    const qsizetype index = port->portNames().indexOf(wanted);
    // A port that is listed but will not open counts as missing, so the player is never told
    // that a silent keyboard is listening.
    if (index < 0 || !port->openPort(static_cast<unsigned>(index))) {
        settings.useMidiInput = false;
        return false;
    }
    settings.midiDeviceName = std::string(name);
    settings.useMidiInput = true;
    qDebug().noquote() << "Listening to " + wanted;
    const NoteOrigin origin = wanted == QLatin1String(MidiInput::kComputerKeyboard)
                                  ? NoteOrigin::ComputerKeyboard
                                  : NoteOrigin::Midi;
    // The origin is fixed for as long as this port is connected, so each press carries the kind of
    // keyboard it came from.
    connect(port.get(), &MidiPort::noteOn, &keys,
            [this, origin](int note, int) { keys.press(note, origin); });
    connect(port.get(), &MidiPort::noteOff, &keys, &HeldKeys::release);
    pipeline.setMidiActive(true);
    emit listeningTextChanged(tr("  Listening to %1").arg(wanted));
    emit inputChanged(true);
    return true;
}

bool InputController::connectMidiOrAudio(const std::string& device)
{
    // Read before connectMidi(), which clears the flag when it fails. If audio was already the
    // input, it is not opened a second time; only the message is sent.
    const bool midiWasOn = settings.useMidiInput;
    if (connectMidi(device))
        return true;
    qWarning().noquote() << "MIDI device" << fromStd(device) << "not found, using audio input";
    if (midiWasOn)
        connectAudio(settings.audioDeviceName);
    emit statusMessage(
        tr("MIDI device \"%1\" not found, so listening to audio input").arg(fromStd(device)));
    return false;
}

// Returns whether the chosen input itself was connected: false means audio took the place of a
// MIDI port. The choice is stored for the instrument in that case too, but not when it equals
// `before`, so confirming an unchanged choice writes nothing.
bool InputController::choose(const InstrumentInput& chosen, const InstrumentInput& before,
                             int instrumentId)
{
    // The keyboard chosen is away: it is still awaited, and heard again when it is back.
    if (chosen.midi && chosen.device == awaitedMidiDevice)
        return true;
    bool connected = true;
    if (chosen.midi)
        connected = connectMidiOrAudio(chosen.device);
    else
        connectAudio(chosen.device);
    // The input chosen is the instrument's own from now on, even while its device is away.
    if (chosen != before)
        instrumentinputs::set(store, instrumentId, chosen);
    return connected;
}

void InputController::applyForInstrument(int instrumentId)
{
    const auto wanted = instrumentinputs::get(store, instrumentId);
    if (!wanted)
        return;
    // Audio counts as in effect only if the device heard is the stored one. With "A" stored but
    // "B" heard in its place, an instrument that wants "A" gets a new attempt at it, although
    // currentInput() already equals the wanted input.
    const bool inEffect = settings.useMidiInput || settings.audioDeviceName.empty() ||
                          settings.audioDeviceName == pipeline.audioSource().getDeviceName();
    if (inEffect && currentInput() == *wanted)
        return;
    if (wanted->midi)
        connectMidiOrAudio(wanted->device);
    else
        connectAudio(wanted->device);
}

void InputController::rememberFor(int instrumentId)
{
    // An input the instrument already has is never overwritten here; only choose() replaces it.
    if (!instrumentinputs::get(store, instrumentId))
        instrumentinputs::set(store, instrumentId, currentInput());
}

std::unique_ptr<MidiPort> InputController::lendPort()
{
    if (port)
        port->closePort();
    return makePort();
}

void InputController::takePortBack()
{
    // With audio as the input there is nothing to reopen, as lendPort() closed only the MIDI port.
    if (settings.useMidiInput)
        connectMidiOrAudio(settings.midiDeviceName);
}

void InputController::closePort()
{
    port.reset();
}

void InputController::checkMidiDevice()
{
    // The computer keyboard is not watched. With no other keyboard in use and none awaited, the
    // check ends before any port is listed.
    const bool keyboardInUse = port && pipeline.isMidiActive() && !isComputerKeyboardInUse();
    if (!keyboardInUse && awaitedMidiDevice.empty())
        return;
    // JACK says when its ports change; other systems are asked.
    const bool changed = jackwatch::takeChanges();
    if (keyboardInUse) {
        const QString name = fromStd(settings.midiDeviceName);
        // Listing the ports is skipped while the port lives, unless a change was reported or the
        // port needs polling. A dead port goes straight on to the switch.
        if (!port->isDead() && !(changed || port->needsPolling()))
            return;
        if (!port->isDead() && port->portNames().contains(name))
            return;
        qWarning().noquote() << "MIDI device" << name
                             << "is gone; listening to audio until it is back";
        const std::string device = settings.midiDeviceName;
        port.reset(); // a client of a stopped server is let go without a call into it
        // Must come before the next line, because connectAudio() clears awaitedMidiDevice; the
        // other way round the keyboard would never be looked for again.
        connectAudio(settings.audioDeviceName);
        awaitedMidiDevice = device;
        emit statusMessage(
            tr("MIDI device \"%1\" is gone, so listening to audio input until it is back")
                .arg(name));
        return;
    }
    jackwatch::watch(); // a stopped server may be back
    const QString name = fromStd(awaitedMidiDevice);
    if (!makePort()->portNames().contains(name))
        return;
    // connectMidi() clears awaitedMidiDevice, so the name is taken out first and put back if the
    // port is listed but will not open. The next check then tries again.
    const std::string device = std::exchange(awaitedMidiDevice, {});
    if (connectMidi(device))
        emit statusMessage(tr("Listening to MIDI device \"%1\" again").arg(name));
    else
        awaitedMidiDevice = device;
}

InstrumentInput InputController::currentInput() const
{
    if (settings.useMidiInput)
        return {true, settings.midiDeviceName};
    return {false, settings.audioDeviceName};
}

InstrumentInput InputController::chosenInput() const
{
    if (!awaitedMidiDevice.empty())
        return {true, awaitedMidiDevice};
    return currentInput();
}

bool InputController::storesMidi() const
{
    return chosenInput().midi;
}

bool InputController::isMidiInUse() const
{
    return pipeline.isMidiActive();
}

bool InputController::isComputerKeyboardInUse() const
{
    // The stored MIDI name stays set while audio is heard, so the name alone does not show that
    // the keyboard is in use.
    return pipeline.isMidiActive() && settings.midiDeviceName == MidiInput::kComputerKeyboard;
}

InputKind InputController::kindInUse() const
{
    if (isComputerKeyboardInUse())
        return InputKind::ComputerKeyboard;
    return isMidiInUse() ? InputKind::MidiKeyboard : InputKind::Microphone;
}

bool InputController::chooseKind(InputKind kind)
{
    const InstrumentInput before = chosenInput();
    InstrumentInput chosen{false, settings.audioDeviceName};
    if (kind == InputKind::ComputerKeyboard) {
        chosen = {true, MidiInput::kComputerKeyboard};
    } else if (kind == InputKind::MidiKeyboard) {
        chosen = {true, keyboardToOffer()};
        if (chosen.device.empty())
            return false;
    }
    // choose() also returns true for a keyboard that is away and awaited, while the microphone is
    // heard; comparing the kind in use turns that into false.
    return choose(chosen, before, settings.instrumentId) && kindInUse() == kind;
}

QString InputController::audioDeviceDescription() const
{
    const QString actual = fromStd(pipeline.audioSource().getDeviceName());
    const QString stored = fromStd(settings.audioDeviceName);
    // With "A" stored and "B" open this reads "B (A not found)".
    if (!stored.isEmpty() && stored != actual)
        return tr("%1 (%2 not found)").arg(actual, stored);
    return actual;
}

InputController::PortReport InputController::describePorts() const
{
    // Listening to audio, no port is held: a passing client lists them.
    std::unique_ptr<MidiPort> lister;
    const MidiPort* ports = port.get();
    if (!ports) {
        lister = makePort();
        ports = lister.get();
    }
    return {ports->isAvailable(), ports->isAvailable() ? ports->apiName() : QString(),
            ports->portNames()};
}

DeviceLists InputController::deviceLists() const
{
    DeviceLists lists;
    for (const std::string& name : pipeline.audioSource().deviceNames())
        lists.audio << QString::fromStdString(name);
    lists.midi = describePorts().names;
    return lists;
}

std::string InputController::keyboardToOffer() const
{
    // A chosen keyboard is offered even while it is unplugged, so a dialog does not swap it for
    // another one.
    const InstrumentInput chosen = chosenInput();
    if (chosen.midi && chosen.device != MidiInput::kComputerKeyboard)
        return chosen.device;
    for (const QString& name : describePorts().names)
        if (name != QLatin1String(MidiInput::kComputerKeyboard))
            return name.toStdString();
    return {};
}

void InputController::adoptLooseAudioMatch()
{
    // Needed right after connecting: if the old name stayed, audioDeviceDescription() would call
    // the device not found and applyForInstrument() would take it as not in effect.
    const AudioSource& source = pipeline.audioSource();
    if (source.deviceMatch() != DeviceMatch::Loose)
        return;
    const std::string actual = source.getDeviceName();
    qInfo().noquote() << "Saving audio device" << fromStd(settings.audioDeviceName)
                      << "under its current name" << fromStd(actual);
    // The instruments' entries are renamed first, while the settings still hold the old name to
    // look for.
    instrumentinputs::renameAudioDevice(store, settings.audioDeviceName, actual);
    settings.audioDeviceName = actual;
}
