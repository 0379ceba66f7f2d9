#pragma once

// A named range of notes being practised.

#include <string>

namespace music {

struct Box
{
    std::string name;      // UTF-8
    int fromNote = 0;      // MIDI, below toNote
    int toNote = 0;        // MIDI
    bool suggested = true; // generated or the whole instrument, rather than made by the user

    bool operator==(const Box&) const = default;
};

} // namespace music
