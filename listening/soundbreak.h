#pragma once

// Hears a break in the sound: its level falling fast and far under what it was and coming
// back, as a sung or bowed note sounds when it is sung or bowed again, even in noise that fills
// the break and under a new note that swells. The level is measured under 4 kHz, where voices
// and strings sound and white noise has a sixth of its power, over one period of the lowest
// note (so a low note's own waveform is no break), every 128 samples. A fading or wavering note
// never falls that far so fast. Pure analysis; allocates only in its constructor.

#include <cstdint>
#include <vector>

class SoundBreak
{
public:
    static constexpr int kStep = 128;
    static constexpr double kDepthDb = 15.0;     // the break, under the level just before it
    static constexpr int kFallSteps = 5;         // the level fell so far within this (13 ms)
    static constexpr double kBackDb = 9.0;       // the level since, over the break
    static constexpr int kRecentSteps = 24;      // the break is this recent (64 ms)
    static constexpr int kHistorySteps = 64;     // the level before it is looked for this far back
    static constexpr double kBandHz = 4000.0;    // the level is measured under this
    static constexpr double kNoLevelDb = -200.0; // not measured yet
    // Room for one period of a note down to 20 Hz, so another lowest note allocates nothing.
    static constexpr int kMostBlockSteps = 19;

    explicit SoundBreak(double lowestHz);
    // Measures over one period of another lowest note, from now on.
    void setLowestHz(double hz);

    void feed(float sample);
    // A break since the last one heard, the sound having come back; each is heard once.
    bool heard();
    void clear();

private:
    double levelAt(std::int64_t step) const;
    static int stepsFor(double lowestHz);

    int blockSteps;                // steps a level is measured over
    std::vector<double> stepPower; // the last blockSteps steps' sums of squares, in a ring
                                   // (the first blockSteps of kMostBlockSteps)
    std::vector<double> levels;    // dB per step, the last kHistorySteps, in a ring
    // A second-order low-pass at kBandHz (Butterworth): coefficients and the last two samples
    // in and out.
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    double stepSum = 0.0;
    int inStep = 0;
    std::int64_t steps = 0;      // steps measured
    std::int64_t heardUntil = 0; // breaks at or before this step are heard already
};
