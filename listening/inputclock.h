#pragma once

// When the input's samples were captured. A device captures at a steady rate but hands the
// samples over in chunks, each late by however long it waited to be read; the arrival of the
// latest sample says when the chunk came, not when its sound was made. The least late the
// stream has been is the best estimate of how late every sample is (a chunk can come late, never
// early), so a sample's moment is that least lateness and its place in the stream. The estimate
// is allowed to rise by the drift two clocks can have, so a slow device clock is followed. Pure.

#include <cstdint>
#include <optional>

class InputClock
{
public:
    // How far two clocks may drift apart: 200 parts in a million, more than any device's.
    static constexpr double kMostDrift = 2e-4;

    explicit InputClock(int sampleRate) : rate(sampleRate) {}

    // After a read: `samplesRead` in all, at `nowMs`.
    void arrived(std::int64_t samplesRead, double nowMs);
    // A new stream (a device opened): its samples start again.
    void reset() { origin.reset(); }
    // How long before `nowMs` the sample at `index` was captured; with no reads yet, as if the
    // latest sample had come at once.
    double msBefore(std::int64_t index, std::int64_t samplesRead, double nowMs) const;

private:
    int rate;
    std::optional<double> origin; // when the stream's first sample was captured, at the least
    double lastArrivalMs = 0.0;
};
