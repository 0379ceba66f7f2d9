/*
 * Turns samples into one level per block and compares each finished block with the oldest stored
 * level. The history keeps moving during the hold-off, so a note still growing is afterwards
 * measured against recent levels, not those before its attack.
 */
#include "listening/onsetdetector.h"

#include <algorithm>
#include <cmath>

bool OnsetDetector::feed(float sample)
{
    sumSquares += double(sample) * double(sample);
    if (++blockCount < kBlock)
        return false;

    // The 1e-9 floor makes digital silence -180 dB instead of the logarithm of zero.
    const double level = 20.0 * std::log10(std::max(1e-9, std::sqrt(sumSquares / double(kBlock))));
    sumSquares = 0.0;
    blockCount = 0;

    bool onset = false;
    if (holdOff > 0) {
        --holdOff;
    } else if (historySize == kHistory && level > threshold) {
        const double rise = level - history[0];
        maxRise = hasRise ? std::max(maxRise, rise) : rise;
        hasRise = true;
        if (rise >= kRiseDb) {
            onset = true;
            holdOff = kHoldOffBlocks;
        }
    }

    if (historySize == kHistory) {
        std::rotate(history.begin(), history.begin() + 1, history.end());
        history[kHistory - 1] = level;
    } else {
        history[historySize++] = level;
    }
    return onset;
}

void OnsetDetector::clear()
{
    historySize = 0;
    sumSquares = 0.0;
    blockCount = 0;
    holdOff = 0;
    // maxRise needs no reset: with hasRise false the next rise replaces it.
    hasRise = false;
    pending = false;
    pendingNext = false;
}
