#pragma once

// Finds the attack of a new note in the incoming samples: a rise of at least 4.5 dB against
// the level three 512-sample blocks earlier, above the noise floor plus 12 dB. After an onset
// no other is reported for five blocks. Fed every sample of every poll on the GUI thread;
// allocates nothing.

#include <array>
#include <cstddef>

struct OnsetDetector
{
    static constexpr std::size_t kBlock = 512;
    static constexpr std::size_t kHistory = 3;
    static constexpr double kRiseDb = 4.5;
    static constexpr std::size_t kHoldOffBlocks = 5;
    static constexpr double kUncalibratedThreshold = -120.0;

    std::array<double, kHistory> history{}; // block levels in dB, oldest first
    std::size_t historySize = 0;
    double sumSquares = 0.0;
    std::size_t blockCount = 0;
    std::size_t holdOff = 0;
    double threshold = kUncalibratedThreshold;
    double maxRise = 0.0; // largest rise since the last diagnostics line
    bool hasRise = false;
    bool pending = false;     // an onset applies to the next analysed frame
    bool pendingNext = false; // an onset applies to the frame after that

    // Adds one sample; true when it completes a block that holds an onset.
    bool feed(float sample);

    // Forgets the history and the block in progress; the threshold stays.
    void clear();
};
