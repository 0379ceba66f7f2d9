/*
 * Sorts a message by its status byte with the channel bits masked off: 0x93 counts as 0x90, while
 * other kinds and messages under three bytes give None.
 */
#include "listening/midimessage.h"

MidiKeyEvent readMidiKeyEvent(const std::vector<unsigned char>& message)
{
    if (message.size() < 3)
        return {};
    const int status = message[0] & 0xF0;
    const int note = message[1];
    const int velocity = message[2];
    if (status == 0x90 && velocity > 0)
        return {MidiKeyEvent::On, note, velocity};
    if (status == 0x80 || status == 0x90)
        return {MidiKeyEvent::Off, note, 0};
    return {};
}
