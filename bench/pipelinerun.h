#pragma once

// A recording run through the listening pipeline the window uses, at the pace a device would
// give it: a second of background is measured as the noise floor, then the recording arrives
// 10 ms at a time, one poll each. What the tools that measure listening share.

#include <cstdint>
#include <span>
#include <vector>

struct DecidedNote
{
    std::int64_t sample = 0; // the end of the recording consumed when the note was decided
    long midi = 0;
    std::int64_t onset = 0; // where the pipeline put the note's beginning
};

// `lowestMidi`, `highestMidi`: the range of notes searched for. `cpuSeconds` gains the time
// the recording's polls took, the calibration left out.
std::vector<DecidedNote> listenThroughPipeline(std::span<const float> recording,
                                               std::span<const float> background, int lowestMidi,
                                               int highestMidi, double* cpuSeconds = nullptr);
