#pragma once

// Which input is heard: an audio device or a MIDI port (the computer keyboard is one), never
// both. It connects the choice, falls back to audio with a word when a port fails or goes,
// listens to a keyboard again once it is back, and remembers the input per instrument. It owns
// the MIDI port; the window shows what it is told.

#include "listening/devicelists.h"
#include "storage/instrumentinputs.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct AppSettings;
class HeldKeys;
class ListeningPipeline;
class MidiPort;
class QSettings;

class InputController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWatchIntervalMs = 1000;

    // Makes a client that lists the ports and opens one; the real one is MidiInput.
    using PortFactory = std::function<std::unique_ptr<MidiPort>()>;

    // The choice is read from and written to `settings` (the stored input), each instrument's
    // own input to `store`.
    InputController(ListeningPipeline& pipeline, HeldKeys& keys, AppSettings& settings,
                    QSettings& store, QObject* parent = nullptr);
    ~InputController() override;

    void setPortFactory(PortFactory factory) { makePort = std::move(factory); }

    // The stored audio device, opened without measuring its noise yet (at start-up).
    void openStoredAudio();
    // The stored MIDI port when MIDI was the input; false when it is not there (audio is heard).
    bool connectStoredInput();

    void connectAudio(std::string_view name);
    // Listens to the MIDI port of that exact name. False when there is none or it will not
    // open; MIDI input is then off, and the audio device stays as it was.
    bool connectMidi(std::string_view name);
    // The MIDI port of that name; when it is gone, the audio device, saying so.
    bool connectMidiOrAudio(const std::string& device);
    // A player's choice (the settings dialog): a keyboard that will not open leaves the
    // microphone heard, saying so; the keyboard awaited while it is away stays awaited. The
    // choice becomes the instrument's own input when it differs from `before`, the input chosen
    // when the player began to choose.
    bool choose(const InstrumentInput& chosen, const InstrumentInput& before, int instrumentId);
    // The first run's choice of a kind of input: the stored microphone, the first keyboard
    // plugged in, or the computer's keys. False when none of that kind could be heard.
    bool chooseKind(InputKind kind);
    // The instrument's remembered input, when it has one and it is not already in use.
    void applyForInstrument(int instrumentId);
    // Leaving an instrument: it keeps the input in use unless it has one of its own.
    void rememberFor(int instrumentId);

    // Another part (the MIDI player) listens for a while: the port in use is closed and the part
    // is handed a port of its own to open, made as this controller makes its own. Afterwards
    // takePortBack() listens to the chosen input again.
    std::unique_ptr<MidiPort> lendPort();
    void takePortBack();
    // Closes the port first, so that the keys still held are released while their receivers
    // are there.
    void closePort();

    // Every kWatchIntervalMs: a keyboard in use that has gone (its port, or its whole server)
    // leaves the microphone heard, saying so; when it is back it is heard again.
    void checkMidiDevice();

    InstrumentInput currentInput() const;
    // The input chosen: a keyboard away for now is still the one chosen, and what a dialog
    // shows as the choice.
    InstrumentInput chosenInput() const;
    // What to store: a keyboard away for now is still the one chosen.
    bool storesMidi() const;
    bool isMidiInUse() const;
    bool isComputerKeyboardInUse() const;
    InputKind kindInUse() const;
    // The device heard, and the stored one when it could not be found.
    QString audioDeviceDescription() const;

    struct PortReport
    {
        bool available = false;
        QString api;
        QStringList names;
    };
    PortReport describePorts() const;
    // Every input there is to choose from: the dialogs list no device themselves.
    DeviceLists deviceLists() const;
    // The MIDI keyboard to offer: the one chosen, else the first one plugged in (never the
    // computer's keyboard); empty when there is none.
    std::string keyboardToOffer() const;

signals:
    void listeningTextChanged(const QString& text);
    void statusMessage(const QString& text);
    // MIDI or audio became the input.
    void inputChanged(bool midi);
    // The audio device changed under the input: its level starts again.
    void levelReset();

private:
    void adoptLooseAudioMatch();

    ListeningPipeline& pipeline;
    HeldKeys& keys;
    AppSettings& settings;
    QSettings& store;
    PortFactory makePort;
    std::unique_ptr<MidiPort> port;
    std::string awaitedMidiDevice; // a keyboard in use that went away, heard again when back
};
