#pragma once

// Notes from keys: a MIDI keyboard, the computer keyboard or the drawn piano keys. Only the
// most recent key counts: pressing a second key replaces the first, and releasing the first
// while the second is held changes nothing. While a key is held it is reported as sounding at
// every poll (10 ms), spelled in the current key, as the microphone reports a held note at
// every frame.
//
// GUI thread only; MIDI callbacks reach it as queued signals.

#include "listening/notesource.h"

class QTimer;

class HeldKeys : public NoteSource
{
    Q_OBJECT

public:
    explicit HeldKeys(QObject* parent = nullptr);

    void setKeySignature(int fifths) { keySignature = fifths; }
    std::optional<int> heldKey() const;

    void press(int midi, NoteOrigin origin);
    void release(int midi);
    // Forgets the held key without a report (the input changed).
    void clear();

    // One poll; the timer calls it while a key is held, tests call it directly.
    void poll();

private:
    PlayedNote noteFor(int midi, NoteOrigin origin) const;

    int keySignature = 0;
    int held = 0;
    bool isHeld = false;
    NoteOrigin heldOrigin = NoteOrigin::Midi;
    QTimer* pollTimer = nullptr;
};
