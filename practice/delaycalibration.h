#pragma once

// Measuring the input's delay in the window: eight clicks a beat apart, the notes the player
// plays with them, each told once where it began (the pipeline's decided notes, the keys'
// presses), and the delay their onsets show (listening/inputdelay.h), or nothing when too few
// notes came. Times are milliseconds of the clock it is given.

#include "listening/playednote.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class SoundOutput;

class DelayCalibration : public QObject
{
    Q_OBJECT

public:
    DelayCalibration(SoundOutput& sound, std::function<std::int64_t()> clock,
                     QObject* parent = nullptr);

    // The clicks start now; the first is at firstClickMs().
    void start();
    // The window's run loop: the clicks stop after the eighth, and the measure is taken a beat
    // later, when the last note has come.
    void tick();
    void cancel();
    bool isRunning() const { return running; }
    std::int64_t firstClickMs() const { return startedAt; }

public slots:
    // A new note, begun `note.sinceOnsetMs` ago.
    void onNoteBegan(const PlayedNote& note);

signals:
    void finished(std::optional<double> delayMs);

private:
    SoundOutput& sound;
    std::function<std::int64_t()> now;
    bool running = false;
    bool clicking = false;
    std::int64_t startedAt = 0;
    std::vector<double> onsets; // from the first click
};
