#pragma once

// The input each instrument listens with: a MIDI port or an audio recording device, kept in the
// settings store under "InstrumentInputs/<id>/". No stored input means "whatever is in use".
// Each function is handed the store it reads or writes. GUI thread only.

class QSettings;

#include <optional>
#include <string>

struct InstrumentInput
{
    bool midi = false;
    std::string device; // audio: empty is the system default; MIDI: never empty

    bool operator==(const InstrumentInput&) const = default;
};

// The kinds of input a player picks from before any device: Getting Started offers these.
enum class InputKind
{
    Microphone,
    MidiKeyboard,
    ComputerKeyboard,
};

namespace instrumentinputs {

std::optional<InstrumentInput> get(QSettings& store, int id);
void set(QSettings& store, int id, const InstrumentInput& input);
void remove(QSettings& store, int id);
// Every stored audio choice of exactly `from` follows the device's new name.
void renameAudioDevice(QSettings& store, const std::string& from, const std::string& to);

} // namespace instrumentinputs
