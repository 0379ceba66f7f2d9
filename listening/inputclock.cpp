/*
 * Keeps the least late placing of the stream's start seen so far and dates every sample by its
 * index from it.
 */
#include "listening/inputclock.h"

#include <algorithm>

void InputClock::arrived(std::int64_t samplesRead, double nowMs)
{
    const double start = nowMs - 1000.0 * double(samplesRead) / rate;
    if (!origin) {
        origin = start;
    } else {
        // After 10 s without a read the estimate may rise by 2 ms at most; a backward step of
        // nowMs adds nothing.
        const double drifted = *origin + kMostDrift * std::max(0.0, nowMs - lastArrivalMs);
        origin = std::min(drifted, start);
    }
    lastArrivalMs = nowMs;
}

double InputClock::msBefore(std::int64_t index, std::int64_t samplesRead, double nowMs) const
{
    const double capturedMs = 1000.0 * double(index) / rate;
    if (!origin)
        return 1000.0 * double(samplesRead - index) / rate;
    return std::max(0.0, nowMs - (*origin + capturedMs));
}
