#pragma once

// What a raw MIDI message means for the keys: a key going down or up on any channel. A
// note-on with velocity 0 is a key going up, as running-status keyboards send it.

#include <vector>

struct MidiKeyEvent
{
    enum Kind
    {
        None,
        On,
        Off
    };
    Kind kind = None;
    int note = 0;
    int velocity = 0;

    bool operator==(const MidiKeyEvent&) const = default;
};

MidiKeyEvent readMidiKeyEvent(const std::vector<unsigned char>& message);
