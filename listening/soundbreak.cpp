/*
 * Turns samples into a short history of levels and searches it for a sharp dip with a recovery.
 * feed() filters each sample and, at the end of a step, writes one level into a ring; heard()
 * reads that ring and notes how far it has searched. Both rings are indexed by the running step
 * count, which clear() restarts.
 */
#include "listening/soundbreak.h"

#include "listening/samplerate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int SoundBreak::stepsFor(double lowestHz)
{
    // At 82.4 Hz a period is 582.5 samples or 4.55 steps, rounded up to 5; 20 Hz gives 19, and 440
    // Hz would give 1 but is held at 2.
    return std::clamp(static_cast<int>(std::ceil(kListeningSampleRate / lowestHz / kStep)), 2,
                      kMostBlockSteps);
}

SoundBreak::SoundBreak(double lowestHz)
    : blockSteps(stepsFor(lowestHz)), stepPower(static_cast<std::size_t>(kMostBlockSteps), 0.0),
      levels(static_cast<std::size_t>(kHistorySteps), kNoLevelDb)
{
    const double w = 2.0 * std::numbers::pi * kBandHz / kListeningSampleRate;
    const double alpha = std::sin(w) / std::numbers::sqrt2; // a quality of 1/sqrt(2)
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - std::cos(w)) / 2.0 / a0;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = -2.0 * std::cos(w) / a0;
    a2 = (1.0 - alpha) / a0;
}

void SoundBreak::setLowestHz(double hz)
{
    // The power ring wraps at blockSteps, so sums stored under the old length must not mix with
    // new ones.
    blockSteps = stepsFor(hz);
    clear();
}

void SoundBreak::feed(float sample)
{
    const double x = sample;
    const double y = b0 * x + b1 * in1 + b2 * in2 - a1 * out1 - a2 * out2;
    in2 = in1, in1 = x, out2 = out1, out1 = y;
    stepSum += y * y;
    if (++inStep < kStep)
        return;
    stepPower[static_cast<std::size_t>(steps % blockSteps)] = stepSum;
    stepSum = 0.0;
    inStep = 0;
    double sum = 0.0;
    for (int i = 0; i < blockSteps; ++i)
        sum += stepPower[static_cast<std::size_t>(i)];
    const double meanSquare = sum / double(blockSteps * kStep);
    // Digital silence comes out at -180 dB: the logarithm stays finite, and above kNoLevelDb.
    levels[static_cast<std::size_t>(steps % kHistorySteps)] =
        10.0 * std::log10(std::max(1e-18, meanSquare));
    ++steps;
}

double SoundBreak::levelAt(std::int64_t step) const
{
    return levels[static_cast<std::size_t>(step % kHistorySteps)];
}

bool SoundBreak::heard()
{
    // Levels are whole once a block has been measured since the start or a clear.
    const std::int64_t first = std::max<std::int64_t>(
        {heardUntil + 1, steps - kRecentSteps, std::int64_t(blockSteps) - 1});
    if (steps - first < 1)
        return false;
    std::int64_t dip = first;
    for (std::int64_t s = first; s < steps; ++s)
        if (levelAt(s) < levelAt(dip))
            dip = s;
    // The level it fell from, just before: a beat between voices, or a note that wavers, falls
    // more slowly.
    double before = kNoLevelDb;
    for (std::int64_t s = std::max<std::int64_t>({std::int64_t(0), steps - kHistorySteps,
                                                  dip - kFallSteps, std::int64_t(blockSteps) - 1});
         s < dip; ++s)
        before = std::max(before, levelAt(s));
    // Levels of -30 dB before, -48 in the dip and -38 now make a break: 18 down, 10 back up.
    const double now = levelAt(steps - 1);
    if (before - levelAt(dip) < kDepthDb || now - levelAt(dip) < kBackDb)
        return false;
    // The next search starts after the newest level, so this dip isn't found again.
    heardUntil = steps - 1;
    return true;
}

void SoundBreak::clear()
{
    std::fill(stepPower.begin(), stepPower.end(), 0.0);
    std::fill(levels.begin(), levels.end(), kNoLevelDb);
    in1 = in2 = out1 = out2 = 0.0;
    stepSum = 0.0;
    inStep = 0;
    steps = 0;
    heardUntil = 0;
}
