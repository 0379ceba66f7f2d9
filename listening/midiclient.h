#pragma once

// Opening an RtMidi input client. The system's first choice may be missing (Linux without
// ALSA's sequencer, where RtMidi's default client throws): then every other API that RtMidi
// was built with is tried in its order, so a JACK server still gives MIDI input.

#include <memory>
#include <string>
#include <vector>

class RtMidiIn; // RtMidi stays inside the listening library's own sources

// The name of the program's MIDI input port, as other programs see it.
inline constexpr auto kMidiInPortName = "RtMidi Input";

// Null, after logging why, when no API gives a client. `what` names the caller in the log.
std::unique_ptr<RtMidiIn> openMidiInClient(const char* what);

// The names of the client's input ports, in RtMidi's order.
std::vector<std::string> midiPortNames(RtMidiIn& client);
