/*
 * Frequencies become bins of the current spectrum, and each query searches the bins around one for
 * a peak. strongestPresent walks the harmonics, present tests each against its surroundings and
 * the background, and strength supplies the peak both rely on. The spectrum and background are
 * views into the caller's arrays, so setSpectrum comes before any query. The const queries share
 * one scratch vector, so two threads must not query the same object at once.
 */
#include "listening/partialevidence.h"

#include "listening/vibrato.h"

#include <algorithm>
#include <cmath>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kPeakReach = 2;     // bins either side of a partial's own: a Hann window's main lobe
constexpr int kLobeLeftOut = 3;   // bins either side left out of its neighbourhood
constexpr int kMinimumReach = 8;  // bins either side in the neighbourhood at least
constexpr int kMaximumReach = 64; // and at most, so a high note costs no more than a low one
constexpr float kSilentMedian = 1e-9f;

} // namespace

PartialEvidence::PartialEvidence(int size, int rate) : fftSize(size), sampleRate(rate)
{
    if (size < 16)
        throw std::invalid_argument("PartialEvidence: fftSize must be >= 16");
    // Room for the widest neighbourhood, 129 bins, so present never allocates.
    around.reserve(2 * kMaximumReach + 1);
}

void PartialEvidence::setSpectrum(std::span<const float> spectrum)
{
    magnitude = spectrum;
}

void PartialEvidence::setBackground(std::span<const float> logMagnitude)
{
    background = logMagnitude;
}

int PartialEvidence::binOf(double hz) const
{
    // With fftSize 4096 at 48000 Hz, 440 Hz falls at 37.5 and rounds to bin 38.
    return static_cast<int>(std::lround(hz * fftSize / sampleRate));
}

int PartialEvidence::reachOf(double hz, Width width) const
{
    if (width == Width::Lobe)
        return kPeakReach;
    return std::max(kPeakReach,
                    static_cast<int>(std::lround(vibrato::swingHz(hz) * fftSize / sampleRate)));
}

float PartialEvidence::strength(double hz, Width width) const
{
    const int k = binOf(hz);
    const int bins = static_cast<int>(magnitude.size());
    const int reach = reachOf(hz, width);
    if (k <= 0 || k + reach >= bins)
        return 0.0f;
    // Starting at bin 1 or higher keeps top - 1 a valid index below.
    int top = std::max(1, k - reach);
    for (int j = top + 1; j <= k + reach; ++j) {
        if (magnitude[static_cast<std::size_t>(j)] > magnitude[static_cast<std::size_t>(top)])
            top = j;
    }
    // The slope of a stronger partial beside it is no partial here: a peak is a local maximum.
    const auto at = [&](int j) { return magnitude[static_cast<std::size_t>(j)]; };
    // The neighbours compared may lie outside the reach, which is how a slope still climbing at
    // its edge is caught.
    if (at(top - 1) > at(top) || (top + 1 < bins && at(top + 1) > at(top)))
        return 0.0f;
    return at(top);
}

bool PartialEvidence::present(double hz, double spacing, Width width) const
{
    const float peak = strength(hz, width);
    if (peak <= 0.0f)
        return false;
    const int k = binOf(hz);
    const int bins = static_cast<int>(magnitude.size());
    // An empty background, or one ending before this partial, skips the test.
    if (static_cast<std::size_t>(k + kPeakReach) < background.size()) {
        float loudest = background[static_cast<std::size_t>(std::max(0, k - kPeakReach))];
        for (int j = std::max(0, k - kPeakReach); j <= k + kPeakReach; ++j)
            loudest = std::max(loudest, background[static_cast<std::size_t>(j)]);
        if (std::log(peak) < loudest + kBackgroundMargin)
            return false;
    }
    // With fftSize 4096 at 48000 Hz, a spacing of 440 Hz gives 18 bins either side.
    const int reach = std::clamp(static_cast<int>(0.5 * spacing * fftSize / sampleRate),
                                 kMinimumReach, kMaximumReach);
    around.clear();
    for (int j = std::max(1, k - reach); j <= std::min(bins - 1, k + reach); ++j) {
        if (std::abs(j - k) > std::max(kLobeLeftOut, reachOf(hz, width) + 1))
            around.push_back(magnitude[static_cast<std::size_t>(j)]);
    }
    // A wide swing can leave out the whole neighbourhood; with nothing to compare against, the
    // partial counts as absent.
    if (around.empty())
        return false;
    const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
    std::nth_element(around.begin(), middle, around.end());
    // The floor keeps a zero median from letting any tiny peak pass.
    return peak >= kSalience * std::max(*middle, kSilentMedian);
}

float PartialEvidence::strongestPresent(double fundamental, int count, int divisor,
                                        bool onMultiples) const
{
    float strongest = 0.0f;
    for (int h = 1; h <= count; ++h) {
        // With divisor 2 and onMultiples false, harmonics 1, 3 and 5 are tried; divisor must not
        // be zero.
        if ((h % divisor == 0) != onMultiples)
            continue;
        const double hz = h * fundamental;
        const Width width = onMultiples ? Width::Swing : Width::Lobe;
        if (present(hz, fundamental, width))
            strongest = std::max(strongest, strength(hz, width));
    }
    return strongest;
}
