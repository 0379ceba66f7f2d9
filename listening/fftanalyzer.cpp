#include "listening/fftanalyzer.h"
#include "listening/vibrato.h"

#include "music/note.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr float kSilenceRms = 1e-9f;
constexpr float kLogOffset = 1e-9f;
// The log magnitude of nothing at all: what rang falls no lower without a calibrated background.
const float kLowestLog = std::log(kLogOffset);
constexpr float kFloorFallRate = 0.3f;   // towards a quieter background, quickly
constexpr float kFloorRiseRate = 0.005f; // towards a louder one, by at most 0.06 dB a frame
constexpr double kHumToleranceHz = 1.0;
constexpr double kHumToleranceCents = 25.0;
constexpr std::array<double, 8> kHumFrequencies = {50, 100, 150, 200, 60, 120, 180, 240};
constexpr std::size_t kCalibrationFramesReserved = 64;
// A note an octave (or twelfth) above the last one is the last one still, when its period holds
// this much of the new period's clarity.
constexpr double kContinuityFraction = 0.8;
constexpr double kLagTolerance = 0.03;       // of a lag, for "half the last period"
constexpr double kBackgroundScale = 4.0;     // the Hann window's 2, taken out twice over
constexpr float kOwnPartialFraction = 0.02f; // -34 dB of the frame's strongest partial
// A shorter period is taken for the note's own when it keeps this much of the longer one's
// clarity, and a longer one when it holds this much of the shorter one's.
constexpr double kOctaveUpClarity = 0.5;
constexpr double kOctaveDownClarity = 0.9;
// The odd partials of a note with a weak fundamental: at least -16 dB of its strongest.
constexpr float kWeakFundamentalFraction = 0.15f;
constexpr double kRumbleFraction = 0.7; // of the lowest frequency searched: half an octave below
constexpr double kLowPartials = 4.5;    // partials that place the period, from the fundamental

// Where the parabola through three equally spaced values peaks, from the middle one: within
// half a step either way, or 0 when they do not bend down.
double parabolicShift(double before, double middle, double after)
{
    const double d = before - 2.0 * middle + after;
    return d < 0.0 ? std::clamp(0.5 * (before - after) / d, -0.5, 0.5) : 0.0;
}

} // namespace

// KissFFT's real transform needs an even length; odd lengths take the complex one.
// The period search transforms the frame zero-padded to twice its length, forward and back.
struct FftAnalyzer::Plan
{
    kiss_fftr_cfg real = nullptr;
    kiss_fft_cfg complex = nullptr;
    std::vector<kiss_fft_cpx> complexIn, complexOut;
    kiss_fftr_cfg paddedForward = nullptr;
    kiss_fftr_cfg paddedInverse = nullptr;

    ~Plan()
    {
        kiss_fftr_free(real);
        kiss_fft_free(complex);
        kiss_fftr_free(paddedForward);
        kiss_fftr_free(paddedInverse);
    }
};

const char* detectionStatusName(DetectionStatus status)
{
    static constexpr std::array<const char*, 8> names = {
        "None",        "Calibrating", "BelowFloor",    "QuietVsRecent",
        "NoCandidate", "Profile",     "LowConfidence", "Hum"};
    const auto index = static_cast<int>(status);
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : "?";
}

FftAnalyzer::FftAnalyzer(int size)
    : fftSize(size), bins(size / 2 + 1), evidence(std::max(size, 16), kSampleRate)
{
    if (size < 2)
        throw std::invalid_argument("FftAnalyzer: fftSize must be >= 2");
    window = makeHannWindow(size);
    input.assign(static_cast<std::size_t>(size), 0.0f);
    spectrum.assign(static_cast<std::size_t>(bins), {});
    magnitude.assign(static_cast<std::size_t>(bins), 0.0f);
    evidence.setSpectrum(magnitude);
    calibrationLevels.reserve(kCalibrationFramesReserved);
    decayPerFrame = envelopeDecayPerFrame(size);

    plan = std::make_unique<Plan>();
    if (size % 2 == 0) {
        plan->real = kiss_fftr_alloc(size, 0, nullptr, nullptr);
    } else {
        plan->complex = kiss_fft_alloc(size, 0, nullptr, nullptr);
        plan->complexIn.resize(static_cast<std::size_t>(size));
        plan->complexOut.resize(static_cast<std::size_t>(size));
    }
    plan->paddedForward = kiss_fftr_alloc(2 * size, 0, nullptr, nullptr);
    plan->paddedInverse = kiss_fftr_alloc(2 * size, 1, nullptr, nullptr);
    if ((!plan->real && !plan->complex) || !plan->paddedForward || !plan->paddedInverse)
        throw std::runtime_error("FftAnalyzer: cannot allocate the transform");
    padded.assign(static_cast<std::size_t>(2 * size), 0.0f);
    paddedSpectrum.assign(static_cast<std::size_t>(size + 1), {});
    difference.assign(static_cast<std::size_t>(size / 2 + 2), 0.0f);
    firstSpectrum.assign(paddedSpectrum.size(), {});
    firstDifference.assign(difference.size(), 0.0f);
    frameMagnitude.assign(magnitude.size(), 0.0f);
    previousFrameMagnitude.assign(magnitude.size(), 0.0f);
    ringingLog.assign(magnitude.size(), 0.0f);
}

FftAnalyzer::~FftAnalyzer() = default;

std::vector<float> FftAnalyzer::makeHannWindow(int n)
{
    std::vector<float> w(static_cast<std::size_t>(std::max(n, 0)));
    const double span = n > 1 ? n - 1 : 1;
    for (int i = 0; i < n; ++i)
        w[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / span)));
    return w;
}

float FftAnalyzer::envelopeDecayPerFrame(int n)
{
    constexpr double decayDbPerSecond = -40.0;
    return static_cast<float>(std::pow(10.0, (double(n) / kSampleRate) * decayDbPerSecond / 20.0));
}

float FftAnalyzer::rms(std::span<const float> samples)
{
    if (samples.empty())
        return 0.0f;
    double sum = 0.0;
    for (const float x : samples)
        sum += double(x) * double(x);
    return static_cast<float>(std::sqrt(sum / double(samples.size())));
}

bool FftAnalyzer::isMainsHumFrequency(double hz)
{
    if (hz <= 0)
        return false;
    return std::any_of(kHumFrequencies.begin(), kHumFrequencies.end(), [hz](double h) {
        return std::abs(hz - h) < kHumToleranceHz &&
               std::abs(1200.0 * std::log2(hz / h)) < kHumToleranceCents;
    });
}

void FftAnalyzer::transform()
{
    if (plan->real) {
        kiss_fftr(plan->real, input.data(), reinterpret_cast<kiss_fft_cpx*>(spectrum.data()));
        return;
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        plan->complexIn[i] = {input[i], 0.0f};
    kiss_fft(plan->complex, plan->complexIn.data(), plan->complexOut.data());
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = {plan->complexOut[k].r, plan->complexOut[k].i};
}

void FftAnalyzer::computeSpectrum(std::span<const float> frame)
{
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = frame[i] * window[i];
    transform();
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        magnitude[k] = std::sqrt(std::norm(spectrum[k]));
}

void FftAnalyzer::holdRinging()
{
    if (!previousFrameHeard) {
        releaseRinging();
        return;
    }
    // The evidence asks a partial to stand kBackgroundMargin over the background: over what
    // rang, it need only have risen.
    for (std::size_t k = 0; k < ringingLog.size(); ++k) {
        const float rang =
            std::log(previousFrameMagnitude[k] + kLogOffset) - PartialEvidence::kBackgroundMargin;
        ringingLog[k] = std::max(k < noiseProfile.size() ? noiseProfile[k] : kLowestLog, rang);
    }
    evidence.setBackground(ringingLog);
}

void FftAnalyzer::releaseRinging()
{
    evidence.setBackground(noiseProfile);
}

double FftAnalyzer::parabolicPeakOffset(int k) const
{
    if (k <= 0 || k >= bins - 1)
        return k;
    const double a = magnitude[static_cast<std::size_t>(k - 1)];
    const double b = magnitude[static_cast<std::size_t>(k)];
    const double c = magnitude[static_cast<std::size_t>(k + 1)];
    const double d = a - 2.0 * b + c;
    return d == 0.0 ? k : k + 0.5 * (a - c) / d;
}

void FftAnalyzer::computeSquareDifference(std::span<const float> frame, int maxLag, double lowestHz)
{
    // n(t) = 2 r(t) / m(t): r, the frame's autocorrelation, from the power spectrum of the
    // zero-padded frame; m, the energy of the two overlapping parts, running down from twice
    // the frame's own.
    const std::size_t n = frame.size();
    double mean = 0.0;
    for (const float x : frame)
        mean += x;
    mean /= double(n);
    double m = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        padded[i] = frame[i] - static_cast<float>(mean);
        m += 2.0 * double(padded[i]) * double(padded[i]);
    }
    std::fill(padded.begin() + static_cast<std::ptrdiff_t>(n), padded.end(), 0.0f);
    auto* transformed = reinterpret_cast<kiss_fft_cpx*>(paddedSpectrum.data());
    kiss_fftr(plan->paddedForward, padded.data(), transformed);
    // The calibrated background (mains hum above all) is taken out of the power spectrum, so
    // its period does not mix with the note's. The profile was measured through the Hann
    // window, which halves a steady tone's magnitude; it is taken out twice over. Rumble well
    // below the lowest note (traffic, a knock on the stand, a piano's frame) goes too: its
    // slow swell would lift the whole difference function.
    const auto rumbleBins =
        static_cast<std::size_t>(kRumbleFraction * lowestHz * double(padded.size()) / kSampleRate);
    double before = 0.0, after = 0.0;
    for (std::size_t j = 0; j < paddedSpectrum.size(); ++j) {
        double power = std::norm(paddedSpectrum[j]);
        before += power;
        const std::size_t k = (j + 1) / 2;
        if (j < rumbleBins)
            power = 0.0;
        else if (k < noisePower.size())
            power = std::max(0.0, power - double(noisePower[k]));
        after += power;
        paddedSpectrum[j] = {static_cast<float>(power), 0.0f};
    }
    // What was taken out is no longer part of the energy the differences are measured against.
    m *= before > 0.0 ? after / before : 1.0;
    kiss_fftri(plan->paddedInverse, transformed, padded.data());
    const double scale = 1.0 / double(padded.size()); // KissFFT's inverse is not normalised

    auto centred = [&](std::size_t i) { return double(frame[i]) - mean; };
    for (int t = 0; t <= maxLag; ++t) {
        if (t > 0) {
            const double early = centred(static_cast<std::size_t>(t - 1));
            const double late = centred(n - static_cast<std::size_t>(t));
            m -= early * early + late * late;
        }
        const double correlation = double(padded[static_cast<std::size_t>(t)]) * scale;
        difference[static_cast<std::size_t>(t)] =
            m > 0.0 ? static_cast<float>(2.0 * correlation / m) : 0.0f;
    }
}

std::optional<FftAnalyzer::Period> FftAnalyzer::findPeriod(std::span<const float> frame,
                                                           double lowestHz)
{
    // Lags from the ceiling's period to the lowest note's, and no further than half the frame,
    // so at least two periods are compared.
    const int minLag = std::max(2, static_cast<int>(std::floor(kSampleRate / maxFrequencyHz)));
    const int maxLag =
        std::min(fftSize / 2, static_cast<int>(std::ceil(kSampleRate / lowestHz)) + 2);
    if (minLag + 2 > maxLag)
        return std::nullopt;
    computeSquareDifference(frame, maxLag + 1, lowestHz);

    // The key maxima: the highest point of each positive lobe after the lobe around lag 0.
    struct Peak
    {
        int lag;
        float value;
    };
    std::array<Peak, 256> peaks{};
    std::size_t peakCount = 0;
    int t = 1;
    while (t <= maxLag && difference[static_cast<std::size_t>(t)] > 0.0f)
        ++t;
    std::optional<Peak> lobe;
    for (; t <= maxLag; ++t) {
        const float v = difference[static_cast<std::size_t>(t)];
        if (v > 0.0f) {
            if (!lobe || v > lobe->value)
                lobe = Peak{t, v};
        } else if (lobe) {
            if (lobe->lag >= minLag && peakCount < peaks.size())
                peaks[peakCount++] = *lobe;
            lobe.reset();
        }
    }
    if (lobe && lobe->lag >= minLag && lobe->lag < maxLag && peakCount < peaks.size())
        peaks[peakCount++] = *lobe;
    if (peakCount == 0)
        return std::nullopt;

    float highest = 0.0f;
    for (std::size_t i = 0; i < peakCount; ++i)
        highest = std::max(highest, peaks[i].value);
    const Peak* chosen = nullptr;
    for (std::size_t i = 0; i < peakCount && !chosen; ++i) {
        if (peaks[i].value >= kKeyMaximumFraction * highest)
            chosen = &peaks[i];
    }

    const Period keyMaximum = refine(chosen->lag);
    diag.keyMaximumFrequency = kSampleRate / keyMaximum.lag;
    Period period = settleOctave(keyMaximum, maxLag);

    // The same note going on: a period that halved (or fell to a third) while the last one
    // still holds, and the last note's own partials between the new ones still sound, is the
    // last note with its fundamental fading. A new note an octave up has no such partials.
    if (lastLag > 0.0) {
        for (const int divisor : {2, 3}) {
            if (std::abs(period.lag * divisor - lastLag) > kLagTolerance * lastLag)
                continue;
            if (!ownPartialsSound(kSampleRate / lastLag, divisor))
                continue;
            for (std::size_t i = 0; i < peakCount; ++i) {
                if (std::abs(peaks[i].lag - lastLag) <= kLagTolerance * lastLag + 1.0 &&
                    peaks[i].value >= kContinuityFraction * period.clarity)
                    return refine(peaks[i].lag);
            }
        }
    }
    return period;
}

double FftAnalyzer::lagOfLowPartials(double lag) const
{
    // A stiff string's upper partials are sharp of its harmonics and pull the period short, a
    // piano's bass by a third of a semitone. The period is placed again by the autocorrelation
    // of the lowest partials alone, summed directly at the lags it climbs through from the
    // first estimate: r(t) is the sum over bins j of power(j) cos(2 pi j t / n) for the frame
    // zero-padded to n samples, the power weighted down above the lowest partials.
    const double n = 2.0 * fftSize;
    const double cutoff = kLowPartials * n / lag; // in bins of the padded spectrum
    const auto last = std::min(paddedSpectrum.size() - 1, static_cast<std::size_t>(2.0 * cutoff));
    auto correlationAt = [&](int t) {
        const std::complex<double> step = std::polar(1.0, 2.0 * std::numbers::pi * t / n);
        std::complex<double> phasor = 1.0;
        double sum = 0.0;
        for (std::size_t j = 0; j <= last; ++j) {
            const double x = double(j) / cutoff;
            const double x2 = x * x;
            sum += double(paddedSpectrum[j].real()) * phasor.real() / (1.0 + x2 * x2 * x2 * x2);
            phasor *= step;
        }
        return sum;
    };
    const int reach = std::max(2, static_cast<int>(std::ceil(kLagTolerance * lag)));
    const int from = static_cast<int>(std::lround(lag));
    int t = from;
    double here = correlationAt(t), before = correlationAt(t - 1), after = correlationAt(t + 1);
    while (std::abs(t - from) < reach && std::max(before, after) > here) {
        if (after > before) {
            before = here, here = after, ++t;
            after = correlationAt(t + 1);
        } else {
            after = here, here = before, --t;
            before = correlationAt(t - 1);
        }
    }
    return t + parabolicShift(before, here, after);
}

bool FftAnalyzer::strongestAboveCeiling(double frequency) const
{
    // The searched band's strongest partial, past the half octave under the ceiling that the
    // second search takes out.
    const int from =
        static_cast<int>(kRumbleFraction * kDefaultMaxFrequencyHz * fftSize / kSampleRate);
    const int to = std::min(bins - 1, static_cast<int>(maxFrequencyHz * fftSize / kSampleRate) + 1);
    int strongest = from;
    for (int k = from; k <= to; ++k) {
        if (magnitude[static_cast<std::size_t>(k)] > magnitude[static_cast<std::size_t>(strongest)])
            strongest = k;
    }
    const double hz = double(strongest) * kSampleRate / fftSize;
    return std::abs(hz - frequency) <= vibrato::swingHz(frequency) + double(kSampleRate) / fftSize;
}

bool FftAnalyzer::ownPartialsSound(double frequency, int divisor) const
{
    // The partials of `frequency` that are not partials of `frequency` × divisor, in the signal
    // and not only in the noise around them.
    float peak = 0.0f;
    for (const float m : magnitude)
        peak = std::max(peak, m);
    const float strongest = evidence.strongestPresent(frequency, kHarmonics, divisor, false);
    return strongest > 0.0f && strongest >= kOwnPartialFraction * peak;
}

std::optional<FftAnalyzer::Period> FftAnalyzer::maximumNear(double lag, int maxLag) const
{
    const int reach = std::max(2, static_cast<int>(std::ceil(kLagTolerance * lag)));
    const int from = std::max(1, static_cast<int>(std::lround(lag)) - reach);
    const int to = std::min(maxLag, static_cast<int>(std::lround(lag)) + reach);
    if (from > to)
        return std::nullopt;
    int best = from;
    for (int t = from; t <= to; ++t) {
        if (difference[static_cast<std::size_t>(t)] > difference[static_cast<std::size_t>(best)])
            best = t;
    }
    return refine(best);
}

FftAnalyzer::Period FftAnalyzer::refine(int lag) const
{
    const double a = difference[static_cast<std::size_t>(lag - 1)];
    const double b = difference[static_cast<std::size_t>(lag)];
    const double c = difference[static_cast<std::size_t>(lag + 1)];
    const double shift = parabolicShift(a, b, c);
    return Period{lag + shift, std::min(1.0, b - 0.25 * (a - c) * shift)};
}

FftAnalyzer::Period FftAnalyzer::settleOctave(Period period, int maxLag) const
{
    // Up: a period whose partials off the multiples of d are all missing from the signal, while
    // those on them sound, is d periods of a higher note. Noise strong in the bass can merge
    // that note's own maximum into the lobe around lag 0, so the maximum need not stand alone.
    for (int step = 0; step < 2; ++step) {
        bool moved = false;
        for (const int divisor : {2, 3}) {
            const double frequency = kSampleRate / period.lag;
            if (frequency * divisor > maxFrequencyHz ||
                evidence.strongestPresent(frequency, kHarmonics, divisor, false) > 0.0f ||
                evidence.strongestPresent(frequency, 2 * divisor, divisor, true) <= 0.0f)
                continue;
            const auto shorter = maximumNear(period.lag / divisor, maxLag);
            if (!shorter || shorter->clarity < kOctaveUpClarity * period.clarity)
                continue;
            period.lag = shorter->lag;
            moved = true;
            break;
        }
        if (!moved)
            break;
    }
    // Down: a period at half of one about as clear, with the longer one's odd partials
    // sounding strongly between its own, belongs to a note with a weak fundamental.
    const double longerLag = 2.0 * period.lag;
    if (longerLag + 1.0 < maxLag) {
        const auto longer = maximumNear(longerLag, maxLag);
        const double frequency = kSampleRate / longerLag;
        if (longer && longer->clarity >= kOctaveDownClarity * period.clarity) {
            const float odd = evidence.strongestPresent(frequency, kHarmonics, 2, false);
            const float own = evidence.strongestPresent(frequency, 2 * kHarmonics, 2, true);
            if (odd > 0.0f && odd >= kWeakFundamentalFraction * own)
                return *longer;
        }
    }
    return period;
}

bool FftAnalyzer::clearOfNoiseProfile(double frequency) const
{
    // The note stands out of the calibrated noise at one of its first harmonics at least, so a
    // missing fundamental does not fail it.
    if (noiseProfile.empty())
        return true;
    for (int h = 1; h <= kHarmonics; ++h) {
        const int k = static_cast<int>(std::lround(h * frequency * fftSize / kSampleRate));
        if (k <= 0 || k >= bins || static_cast<std::size_t>(k) >= noiseProfile.size())
            break;
        if (std::log(magnitude[static_cast<std::size_t>(k)] + kLogOffset) >
            noiseProfile[static_cast<std::size_t>(k)] + kProfileMargin)
            return true;
    }
    return false;
}

std::optional<double> FftAnalyzer::finish(DetectionStatus status, std::optional<double> result)
{
    diag.status = status;
    diag.floorDb = floor;
    diag.envelope = envelope;
    return result;
}

std::optional<double> FftAnalyzer::detectFundamental(std::span<const float> frame)
{
    if (frame.size() != static_cast<std::size_t>(fftSize))
        throw std::invalid_argument("detectFundamental: unexpected frame size");
    diag = {};
    std::swap(frameMagnitude, previousFrameMagnitude);
    previousFrameHeard = frameHeard;
    frameHeard = false;

    const float level = 20.0f * std::log10(std::max(kSilenceRms, rms(frame)));
    diag.rmsDb = level;

    if (calibratingNow) {
        computeSpectrum(frame);
        calibrationLevels.push_back(level);
        if (noiseProfile.empty())
            noiseProfile.assign(static_cast<std::size_t>(bins), 0.0f);
        for (std::size_t k = 0; k < noiseProfile.size(); ++k)
            noiseProfile[k] += std::log(magnitude[k] + kLogOffset);
        ++calibrationFrames;
        return finish(DetectionStatus::Calibrating);
    }

    if (level <= floor + kGateDb) {
        if (!floorFrozen) {
            const float rate = level < floor ? kFloorFallRate : kFloorRiseRate;
            floor = std::max(kLowestFloorDb, floor + (level - floor) * rate);
        }
        envelope = 0.0f;
        lastLag = 0.0;
        return finish(DetectionStatus::BelowFloor);
    }

    computeSpectrum(frame);
    std::copy(magnitude.begin(), magnitude.end(), frameMagnitude.begin());
    frameHeard = true;

    // The peak of the fundamentals searched; for the envelope of recent frames.
    const int lo = std::max(1, static_cast<int>(minFrequencyHz * fftSize / kSampleRate));
    const int hi = std::min(static_cast<int>(maxFrequencyHz * fftSize / kSampleRate), bins - 2);

    float peak = 0.0f;
    int peakBin = lo;
    for (int k = lo; k <= hi; ++k) {
        if (magnitude[static_cast<std::size_t>(k)] > peak)
            peak = magnitude[static_cast<std::size_t>(k)], peakBin = k;
    }
    diag.peak = peak;

    // Only a peak above the former ceiling pays for the power, every hop.
    const float decay =
        envelopeHz > kDefaultMaxFrequencyHz
            ? static_cast<float>(std::pow(decayPerFrame, envelopeHz / kFastDecayFromHz))
            : decayPerFrame;
    const float decayed = envelope * decay;
    if (peak >= decayed)
        envelopeHz = double(peakBin) * kSampleRate / fftSize;
    envelope = std::max(decayed, peak);
    if (decayed > 0.0f && decayed * kEnvelopeFraction > peak) {
        lastLag = 0.0;
        return finish(DetectionStatus::QuietVsRecent);
    }

    auto period = findPeriod(frame, minFrequencyHz);
    // The clarity as the ratio of periodic to aperiodic power, in dB.
    const auto confidenceOf = [](const Period& p) {
        return -10.0 * std::log10(std::max(1e-6, 1.0 - p.clarity));
    };
    if ((!period || confidenceOf(*period) < kMinConfidence) &&
        maxFrequencyHz > kDefaultMaxFrequencyHz) {
        // A high note over the knock of its hammer: searched again as for an instrument whose
        // lowest note is the former ceiling, with what lies well below it taken out.
        std::swap(paddedSpectrum, firstSpectrum);
        std::swap(difference, firstDifference);
        const double firstKeyMaximum = diag.keyMaximumFrequency;
        if (const auto high = findPeriod(frame, kDefaultMaxFrequencyHz);
            high && confidenceOf(*high) >= kMinConfidence &&
            strongestAboveCeiling(kSampleRate / high->lag)) {
            period = high;
        } else {
            std::swap(paddedSpectrum, firstSpectrum);
            std::swap(difference, firstDifference);
            diag.keyMaximumFrequency = firstKeyMaximum;
        }
    }
    if (!period) {
        lastLag = 0.0;
        return finish(DetectionStatus::NoCandidate);
    }
    const double confidence = confidenceOf(*period);
    diag.confidence = confidence;
    const double frequency = kSampleRate / lagOfLowPartials(period->lag);

    if (!clearOfNoiseProfile(frequency)) {
        lastLag = 0.0;
        return finish(DetectionStatus::Profile);
    }
    if (confidence < kMinConfidence) {
        lastLag = 0.0;
        return finish(DetectionStatus::LowConfidence);
    }
    diag.frequency = frequency;
    if (floor + kHumTestDb > level && isMainsHumFrequency(frequency)) {
        lastLag = 0.0;
        return finish(DetectionStatus::Hum);
    }
    // Only a frequency inside the search range is a note.
    if (frequency < minFrequencyHz || frequency > maxFrequencyHz) {
        lastLag = 0.0;
        return finish(DetectionStatus::NoCandidate);
    }
    lastLag = period->lag;
    return finish(DetectionStatus::None, frequency);
}

void FftAnalyzer::setLowestNote(int midi)
{
    setMinFrequencyHz(std::min(music::midiToFrequency(midi), kDefaultMinFrequencyHz));
}

void FftAnalyzer::setHighestNote(int midi)
{
    maxFrequencyHz =
        std::max(music::midiToFrequency(midi) * std::pow(2.0, kTopNoteMarginCents / 1200.0),
                 kDefaultMaxFrequencyHz);
}

void FftAnalyzer::beginCalibration()
{
    qInfo() << "Noise floor: calibration started";
    envelope = 0.0f;
    calibrationLevels.clear();
    noiseProfile.clear();
    noisePower.clear();
    evidence.setBackground({});
    calibrationFrames = 0;
    calibrated = false;
    calibratingNow = true;
}

void FftAnalyzer::endCalibration()
{
    if (!calibratingNow)
        return;
    calibratingNow = false;
    if (!calibrationLevels.empty()) {
        // The 20th percentile: a passing sound during calibration does not raise the floor.
        const auto nth =
            calibrationLevels.begin() + static_cast<std::ptrdiff_t>(calibrationLevels.size() / 5);
        std::nth_element(calibrationLevels.begin(), nth, calibrationLevels.end());
        floor = std::max(kLowestFloorDb, *nth);
        noisePower.resize(noiseProfile.size());
        for (std::size_t k = 0; k < noiseProfile.size(); ++k) {
            noiseProfile[k] /= static_cast<float>(calibrationFrames);
            const double noise = kBackgroundScale * std::exp(double(noiseProfile[k]));
            noisePower[k] = static_cast<float>(noise * noise);
        }
        evidence.setBackground(noiseProfile);
        calibrationLevels.clear();
        calibrated = true;
    }
    qInfo().noquote() << "Noise floor: calibrated, floor" << floor
                      << "dBFS, calibrated =" << (calibrated ? "true" : "false");
}
