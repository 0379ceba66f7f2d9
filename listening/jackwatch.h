#pragma once

// Watches the JACK server that RtMidi's JACK clients talk to. When the server stops, every
// client opened on it is dead: one more call into it (closing its port) crashes the process in
// libjack. The watch keeps a client of its own with a shutdown notice, so MIDI inputs can tell
// that theirs is dead and let it go without calling into it, and it notices ports coming and
// going and the server coming back.
//
// Threads: JACK calls the notices on its own thread, where only atomic flags are set; every
// function here is for the GUI thread.

namespace jackwatch {

// Starts watching a running server; true when one runs (also when it was already watched). A
// server that stopped is looked for again at each call.
bool watch();

// Counts the stops of the watched server: a client made while it read one value is dead once it
// reads another.
int serverEpoch();

// True once since the last call when a port came or went, or the server stopped or came back.
bool takeChanges();

} // namespace jackwatch
