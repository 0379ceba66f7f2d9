#pragma once

// A played note and where it came from. Every input (the microphone, a MIDI keyboard, the
// computer keyboard and the drawn piano keys) hands its notes to the question flow in this
// form, so nothing downstream asks a setting which input is in use.

#include "music/note.h"

#include <QMetaType>

enum class NoteOrigin : int
{
    Microphone = 0,
    Midi = 1,
    ComputerKeyboard = 2,
    ScreenKeys = 3,
};

// The input's name as the log writes it.
inline const char* originName(NoteOrigin origin)
{
    switch (origin) {
    case NoteOrigin::Microphone:
        return "microphone";
    case NoteOrigin::Midi:
        return "MIDI";
    case NoteOrigin::ComputerKeyboard:
        return "computer keyboard";
    case NoteOrigin::ScreenKeys:
        return "screen keys";
    }
    return "?";
}

struct PlayedNote
{
    music::Note note;
    NoteOrigin origin = NoteOrigin::Microphone;
    // How long after its onset the note was known: the microphone's listening time (a key's
    // pitch is known at once).
    int sinceOnsetMs = 0;
    // It already sounded when the microphone was listened to again after the program's own
    // sound: its onset was not heard, and sinceOnsetMs counts from where it most likely began.
    bool begunUnheard = false;

    // A key's pitch is exact; only the microphone's notes carry intonation.
    bool isKey() const { return origin != NoteOrigin::Microphone; }
};

Q_DECLARE_METATYPE(PlayedNote)
