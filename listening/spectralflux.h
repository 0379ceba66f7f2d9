#pragma once

// How much newly sounding energy the latest audio holds: each hop, the newest samples'
// spectrum in dB against the spectrum half a window before, each bin compared with the loudest
// of its neighbours then (so a partial gliding by a bin, as in vibrato, adds nothing), the
// rises averaged over the bins of the band. A note struck again while it still sounds, soft as it
// may be, brightens many bins at once; a note that goes on, wavers or fades brightens few.
// Pure analysis; allocates only in its constructor.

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
    // dB per bin, scaled as a level of white noise in dBFS: the newest and the hops before, as
    // many as half a window holds, in a ring.
    std::vector<std::vector<float>> levels;
    std::size_t newest = 0;
    std::size_t known = 0;
    struct Plan;
    std::unique_ptr<Plan> plan;
};
