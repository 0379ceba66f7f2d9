/*
 * Passes the SoundOutput calls on to the note player; only schedule() adds anything, starting a
 * delayed note from a timer.
 */
#include "sound/scheduledplayer.h"

#include "sound/noteplayer.h"

#include <QTimer>

ScheduledPlayer::ScheduledPlayer(NotePlayer& notePlayer, QObject* parent)
    : QObject(parent), player(notePlayer)
{
}

void ScheduledPlayer::schedule(int delayMs, int midi, float velocity, int lengthMs)
{
    if (delayMs <= 0) {
        player.playNote(midi, velocity, lengthMs);
        return;
    }
    // The timer remembers the generation it was set in: one set in generation 3 does nothing once
    // stopAll has made it 4. With this object as context, it cannot fire after destruction.
    QTimer::singleShot(delayMs, this, [this, due = generation, midi, velocity, lengthMs] {
        if (due == generation)
            player.playNote(midi, velocity, lengthMs);
    });
}

void ScheduledPlayer::stopAll()
{
    ++generation;
    player.stopAll();
}

void ScheduledPlayer::startClicks(double beatMs, int beatsPerBar)
{
    player.startClicks(beatMs, beatsPerBar);
}

void ScheduledPlayer::stopClicks()
{
    player.stopMetronome();
}

bool ScheduledPlayer::isPlaying() const
{
    return player.isPlaying();
}

bool ScheduledPlayer::isAudible() const
{
    return player.isAudible();
}

bool ScheduledPlayer::isReady() const
{
    return player.isReady();
}
