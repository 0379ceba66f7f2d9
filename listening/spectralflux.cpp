/*
 * Measures how much a spectrum has risen since half a window ago, taking the pitch shift that
 * explains the rise best. The constructor works out the band, the shifts and a table of which
 * earlier bin each bin is compared with; measure() then windows and transforms the audio, stores
 * its levels in a ring and compares them with the oldest entry. The ring's length stands for half
 * a window only if measure() is called once per hop.
 */
#include "listening/spectralflux.h"

#include "listening/fftanalyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>

struct SpectralFlux::Plan
{
    kiss_fftr_cfg real = nullptr;
    std::vector<std::complex<float>> spectrum;
    ~Plan() { kiss_fftr_free(real); }
};

SpectralFlux::SpectralFlux(int windowSize, int hop)
    : size(windowSize),
      firstBin(static_cast<int>(std::ceil(kLowestHz * windowSize / kListeningSampleRate))),
      lastBin(std::min(windowSize / 2 - 1,
                       static_cast<int>(kHighestHz * windowSize / kListeningSampleRate))),
      window(FftAnalyzer::makeHannWindow(windowSize)),
      input(static_cast<std::size_t>(windowSize), 0.0f), bins(windowSize / 2 + 1),
      shiftSteps([windowSize] {
          // The pitch moves fastest through the note's centre, 2 pi f A cents a second, and
          // no farther than the vibrato's whole width.
          const double seconds = windowSize / 2.0 / kListeningSampleRate;
          // A window of 2048 gives 0.0213 s and 46.9 cents, so 10 steps either side; one of 8192
          // would give 188 cents, is held at 100 and takes 20.
          const double cents = std::min(2.0 * kVibratoCents, 2.0 * std::numbers::pi * kVibratoHz *
                                                                 kVibratoCents * seconds);
          return static_cast<int>(std::ceil(cents / kShiftStepCents));
      }()),
      levels(static_cast<std::size_t>(std::max(1, windowSize / 2 / hop)) + 1,
             std::vector<float>(static_cast<std::size_t>(bins), 0.0f)),
      plan(std::make_unique<Plan>())
{
    plan->real = kiss_fftr_alloc(windowSize, 0, nullptr, nullptr);
    // The real transform takes only even lengths.
    if (!plan->real || windowSize % 2 != 0)
        throw std::runtime_error("SpectralFlux: cannot allocate the transform");
    plan->spectrum.assign(static_cast<std::size_t>(bins), {});
    loudestBefore.assign(static_cast<std::size_t>(bins), 0.0f);
    for (int step = -shiftSteps; step <= shiftSteps; ++step) {
        // Bin k now held, `step` shifts ago, what lay at k / ratio.
        const double ratio = std::pow(2.0, step * kShiftStepCents / 1200.0);
        std::vector<int>& from = shiftedFrom.emplace_back();
        // Kept off both end bins, because measure() fills loudestBefore only where a bin has two
        // neighbours. With a shift of +50 cents, bin 341 is compared with bin 331.
        for (int k = firstBin; k <= lastBin; ++k)
            from.push_back(std::clamp(static_cast<int>(std::lround(k / ratio)), 1, bins - 2));
    }
}

SpectralFlux::~SpectralFlux() = default;

double SpectralFlux::measure(std::span<const float> audio, double floorDb)
{
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = audio[i] * window[i];
    kiss_fftr(plan->real, input.data(), reinterpret_cast<kiss_fft_cpx*>(plan->spectrum.data()));
    // White noise of level L dBFS reads L in every bin: the window's energy is 3/8 of its length.
    const double scale = std::sqrt(3.0 * size / 8.0);
    newest = (newest + 1) % levels.size();
    auto& now = levels[newest];
    for (std::size_t k = 0; k < now.size(); ++k)
        now[k] = static_cast<float>(
            20.0 * std::log10(std::max(1e-12, std::abs(plan->spectrum[k]) / scale)));
    // The oldest in the ring: the window half of this one before.
    const auto& before = levels[(newest + 1) % levels.size()];
    // With a window of 2048 and a hop of 256 the ring holds 5 spectra: the first four measures
    // after a reset return 0, and the fifth compares with the first. Spectra left from before a
    // reset are overwritten by then.
    known = std::min(known + 1, levels.size());
    if (known < levels.size())
        return 0.0;
    for (std::size_t j = 1; j + 1 < before.size(); ++j)
        loudestBefore[j] = std::max({before[j - 1], before[j], before[j + 1]});
    double least = std::numeric_limits<double>::max();
    for (const std::vector<int>& from : shiftedFrom) {
        double sum = 0.0;
        for (int k = firstBin; k <= lastBin; ++k) {
            const auto u = static_cast<std::size_t>(k);
            if (now[u] < floorDb + kAudibleDb)
                continue;
            const auto j = static_cast<std::size_t>(from[u - static_cast<std::size_t>(firstBin)]);
            // A falling bin counts as 0, so it can't cancel another's rise.
            sum += std::clamp(double(now[u] - loudestBefore[j]), 0.0, kMostRiseDb);
        }
        least = std::min(least, sum);
    }
    // Divided by the whole band, quiet bins included: 67 of 335 bins rising by 10 dB give 2.
    return least / double(lastBin - firstBin + 1);
}
