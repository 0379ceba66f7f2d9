/*
 * start() sets the zero point that tick() and onNoteBegan() count from; tick() has to be called
 * repeatedly, since it alone stops the clicks and emits the result.
 */
#include "practice/delaycalibration.h"

#include "listening/inputdelay.h"
#include "sound/soundoutput.h"

DelayCalibration::DelayCalibration(SoundOutput& output, std::function<std::int64_t()> clock,
                                   QObject* parent)
    : QObject(parent), sound(output), now(std::move(clock))
{
}

void DelayCalibration::start()
{
    onsets.clear();
    startedAt = now();
    sound.startClicks(inputdelay::kBeatMs, 4);
    running = true;
    clicking = true;
}

void DelayCalibration::tick()
{
    if (!running)
        return;
    const double since = double(now() - startedAt);
    // With eight clicks the last falls at beat 7: stopping at 7.5 lets it sound and forestalls a
    // ninth.
    if (clicking && since >= (inputdelay::kClicks - 0.5) * inputdelay::kBeatMs) {
        sound.stopClicks();
        clicking = false;
    }
    if (since < (inputdelay::kClicks + 0.5) * inputdelay::kBeatMs)
        return;
    running = false;
    emit finished(inputdelay::measure(inputdelay::clickTimesMs(), onsets));
}

void DelayCalibration::cancel()
{
    if (clicking)
        sound.stopClicks();
    clicking = false;
    running = false;
}

void DelayCalibration::onNoteBegan(const PlayedNote& note)
{
    // Dated back to the attack: now 5000, begun 40 ago, started at 1000 gives 3960.
    if (running)
        onsets.push_back(double(now() - note.sinceOnsetMs - startedAt));
}
