#include "listening/inputclock.h"

#include <gtest/gtest.h>

#include <random>

// Chunks of 1024 samples at 48 kHz (21.3 ms), each handed over up to 30 ms late: a sample's
// moment is told to within two milliseconds however late its own chunk came, where the chunk's
// arrival alone would be up to 30 ms out.
TEST(InputClock, ASamplesMomentIsToldFromTheLeastLateChunkNotFromItsOwn)
{
    constexpr int kRate = 48000;
    constexpr int kChunk = 1024;
    InputClock clock(kRate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> late(0.0, 30.0);
    double worstByArrival = 0.0, worst = 0.0;
    std::int64_t read = 0;
    for (int chunk = 0; chunk < 400; ++chunk) {
        read += kChunk;
        const double capturedMs = 1000.0 * double(read) / kRate; // the chunk's last sample
        const double now = 500.0 + capturedMs + late(random);
        clock.arrived(read, now);
        if (chunk < 20)
            continue; // a few chunks to find the least lateness
        const std::int64_t sample = read - kChunk / 2;
        const double truth = now - (500.0 + 1000.0 * double(sample) / kRate);
        worst = std::max(worst, std::abs(clock.msBefore(sample, read, now) - truth));
        worstByArrival =
            std::max(worstByArrival, std::abs(1000.0 * double(read - sample) / kRate - truth));
    }
    EXPECT_LT(worst, 2.0);
    EXPECT_GT(worstByArrival, 20.0) << "the chunk's own arrival is out by its lateness";

    // Before any read, and after a new stream: the latest sample as if it came at once.
    InputClock fresh(kRate);
    EXPECT_DOUBLE_EQ(fresh.msBefore(0, 4800, 1000.0), 100.0);
}
