#pragma once

// What the question flow needs of the program's sound: notes scheduled ahead, a way to silence
// them all, and whether anything is sounding. ScheduledPlayer gives it on the note player;
// tests give a script that records the calls.

class SoundOutput
{
public:
    virtual ~SoundOutput() = default;

    // Plays `midi` at velocity 0..1 for lengthMs, starting delayMs from now (0: at once).
    virtual void schedule(int delayMs, int midi, float velocity, int lengthMs) = 0;
    // Silences every sound, notes scheduled but not yet started included.
    virtual void stopAll() = 0;
    // Clicks each beat on the drum kit, `beatMs` apart from the next frame on, the first of
    // each bar of `beatsPerBar` accented; until stopClicks.
    virtual void startClicks(double beatMs, int beatsPerBar) = 0;
    virtual void stopClicks() = 0;
    virtual bool isPlaying() const = 0;
    // What plays can be heard, so a microphone would hear it too; a release tail far under
    // the note stops counting long before it ends.
    virtual bool isAudible() const = 0;
    // The sounds are loaded, so a note asked for now is heard.
    virtual bool isReady() const = 0;
};
