#pragma once

// How much newly sounding energy the latest audio holds: each hop, the newest samples'
// spectrum in dB against the spectrum half a window before, each bin compared with the loudest
// of its neighbours then (so a partial gliding by a bin adds nothing), the rises averaged over
// the bins of the band. A note struck again while it still sounds, soft as it may be, brightens
// many bins at once; a note that goes on, wavers or fades brightens few.
// Vibrato moves every partial by the same ratio, the high ones by many bins: the spectrum before
// is also compared shifted in pitch by each step up to the farthest the deepest, quickest
// vibrato a player makes (kVibratoCents at kVibratoHz) goes in half a window, and the least of
// those rises is the flux. A shift explains a pitch that moved; nothing explains a note struck
// again, whose partials rise where they were. Without it a violin's 30-cent vibrato brightened
// its partials above 2 kHz as a new attack.
// Pure analysis; allocates only in its constructor.

#include "listening/vibrato.h"

#include <memory>
#include <span>
#include <vector>

class SpectralFlux
{
public:
    static constexpr double kLowestHz = 150.0;
    static constexpr double kHighestHz = 8000.0;
    static constexpr double kAudibleDb = 6.0;   // a bin counts this far above the floor
    static constexpr double kMostRiseDb = 30.0; // one bin adds at most this much
    static constexpr double kVibratoCents = vibrato::kDepthCents;
    static constexpr double kVibratoHz = vibrato::kRateHz;
    // The shifts tried: at the band's top a step moves a partial by about a bin, which the
    // neighbours compared with allow for.
    static constexpr double kShiftStepCents = 5.0;

    // `windowSize`: a power of two, at least two hops; measured every `hop` samples.
    SpectralFlux(int windowSize, int hop);
    ~SpectralFlux();
    SpectralFlux(const SpectralFlux&) = delete;
    SpectralFlux& operator=(const SpectralFlux&) = delete;

    // The mean rise in dB over the band, of `audio` (the newest windowSize samples) against the
    // audio measured half a window before; `floorDb`, the background's level in dBFS.
    double measure(std::span<const float> audio, double floorDb);
    // The next measures compare with nothing (0) until a window's half has been heard.
    void reset() { known = 0; }
    int windowSize() const { return size; }

private:
    int size;
    int firstBin, lastBin;
    std::vector<float> window, input;
    int bins;
    int shiftSteps; // either side of none
    // For each shift, the bin of the spectrum before that each bin of the band is compared with;
    // and, each measure, the loudest of each bin's neighbours before (the same for every shift).
    std::vector<std::vector<int>> shiftedFrom;
    std::vector<float> loudestBefore;
    // dB per bin, scaled as a level of white noise in dBFS: the newest and the hops before, as
    // many as half a window holds, in a ring.
    std::vector<std::vector<float>> levels;
    std::size_t newest = 0;
    std::size_t known = 0;
    struct Plan;
    std::unique_ptr<Plan> plan;
};
