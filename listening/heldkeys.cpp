/*
 * Repeats one held key as a stream of notes: press() stores the key and starts the timer, whose
 * ticks call poll() until release() or clear() stops them.
 */
#include "listening/heldkeys.h"

#include <QTimer>

#include <cmath>

HeldKeys::HeldKeys(QObject* parent) : NoteSource(parent)
{
    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &HeldKeys::poll);
}

std::optional<int> HeldKeys::heldKey() const
{
    return isHeld ? std::optional<int>(held) : std::nullopt;
}

// MIDI 69 gives 440 Hz and 81 gives 880 Hz.
PlayedNote HeldKeys::noteFor(int midi, NoteOrigin origin) const
{
    // The same road as a heard note: a frequency, named in the current key.
    const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return PlayedNote{music::frequencyToNote(frequency, keySignature), origin};
}

void HeldKeys::press(int midi, NoteOrigin origin)
{
    held = midi;
    heldOrigin = origin;
    isHeld = true;
    emit keyPressed(noteFor(midi, origin));
    // Reports the note at once, because the timer's first tick comes only after a full interval.
    poll();
    pollTimer->start();
}

void HeldKeys::release(int midi)
{
    if (!isHeld || midi != held)
        return;
    isHeld = false;
    pollTimer->stop();
    emit silence();
}

void HeldKeys::clear()
{
    isHeld = false;
    pollTimer->stop();
}

void HeldKeys::poll()
{
    if (isHeld)
        emit notePlayed(noteFor(held, heldOrigin));
}
