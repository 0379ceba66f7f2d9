#pragma once

// Notes scheduled ahead on the note player with single-shot timers. Every stopAll starts a new
// generation, and a timer of an older generation stays silent when it fires, so a stop also
// silences notes that had not started yet. GUI thread only.

#include "sound/soundoutput.h"

#include <QObject>

class NotePlayer;

class ScheduledPlayer : public QObject, public SoundOutput
{
    Q_OBJECT

public:
    explicit ScheduledPlayer(NotePlayer& player, QObject* parent = nullptr);

    void schedule(int delayMs, int midi, float velocity, int lengthMs) override;
    void stopAll() override;
    void startClicks(double beatMs, int beatsPerBar) override;
    void stopClicks() override;
    bool isPlaying() const override;
    bool isAudible() const override;
    bool isReady() const override;

private:
    NotePlayer& player;
    unsigned generation = 0;
};
