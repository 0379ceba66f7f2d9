#include "listening/fftanalyzer.h"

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
constexpr float kFloorFallRate = 0.3f;   // towards a quieter background, quickly
constexpr float kFloorRiseRate = 0.005f; // towards a louder one, by at most 0.06 dB a frame
constexpr double kHumToleranceHz = 1.0;
constexpr double kHumToleranceCents = 25.0;
constexpr std::array<double, 8> kHumFrequencies = {50, 100, 150, 200, 60, 120, 180, 240};
constexpr std::size_t kCalibrationFramesReserved = 64;

} // namespace

// KissFFT's real transform needs an even length; odd lengths take the complex one.
struct FftAnalyzer::Plan
{
    kiss_fftr_cfg real = nullptr;
    kiss_fft_cfg complex = nullptr;
    std::vector<kiss_fft_cpx> complexIn, complexOut;

    ~Plan()
    {
        kiss_fftr_free(real);
        kiss_fft_free(complex);
    }
};

const char* detectionStatusName(DetectionStatus status)
{
    static constexpr std::array<const char*, 8> names = {
        "None", "Calibrating", "BelowFloor", "QuietVsRecent",
        "NoCandidate", "Profile", "LowConfidence", "Hum"};
    const auto index = static_cast<int>(status);
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : "?";
}

FftAnalyzer::FftAnalyzer(int size)
    : fftSize(size)
    , bins(size / 2 + 1)
{
    if (size < 2)
        throw std::invalid_argument("FftAnalyzer: fftSize must be >= 2");
    window = makeHannWindow(size);
    input.assign(static_cast<std::size_t>(size), 0.0f);
    spectrum.assign(static_cast<std::size_t>(bins), {});
    magnitude.assign(static_cast<std::size_t>(bins), 0.0f);
    logMagnitude.assign(static_cast<std::size_t>(bins), 0.0f);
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
    if (!plan->real && !plan->complex)
        throw std::runtime_error("FftAnalyzer: cannot allocate the transform");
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
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        magnitude[k] = std::abs(spectrum[k]);
        logMagnitude[k] = std::log(magnitude[k] + kLogOffset);
    }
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

double FftAnalyzer::harmonicScore(int k) const
{
    double score = 0.0;
    for (int h = 1; h <= kHarmonics && h * k < bins; ++h)
        score += logMagnitude[static_cast<std::size_t>(h * k)];
    return score;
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

    const float level = 20.0f * std::log10(std::max(kSilenceRms, rms(frame)));
    diag.rmsDb = level;

    if (calibratingNow) {
        computeSpectrum(frame);
        calibrationLevels.push_back(level);
        if (noiseProfile.empty())
            noiseProfile.assign(static_cast<std::size_t>(bins), 0.0f);
        for (std::size_t k = 0; k < noiseProfile.size(); ++k)
            noiseProfile[k] += logMagnitude[k];
        ++calibrationFrames;
        return finish(DetectionStatus::Calibrating);
    }

    if (level <= floor + kGateDb) {
        if (!floorFrozen) {
            const float rate = level < floor ? kFloorFallRate : kFloorRiseRate;
            floor = std::max(kLowestFloorDb, floor + (level - floor) * rate);
        }
        envelope = 0.0f;
        return finish(DetectionStatus::BelowFloor);
    }

    computeSpectrum(frame);

    const int lo = std::max(1, static_cast<int>(minFrequencyHz * fftSize / kSampleRate));
    const int hi = std::min(static_cast<int>(kSearchCeilingHz * fftSize / kSampleRate),
                            bins / kHarmonics - 1);

    float peak = 0.0f;
    for (int k = lo; k <= hi; ++k)
        peak = std::max(peak, magnitude[static_cast<std::size_t>(k)]);
    diag.peak = peak;

    const float decayed = envelope * decayPerFrame;
    envelope = std::max(decayed, peak);
    if (decayed > 0.0f && decayed * kEnvelopeFraction > peak)
        return finish(DetectionStatus::QuietVsRecent);

    const float threshold = kCandidateFraction * peak;
    double scoreSum = 0.0;
    int scoreCount = 0;
    int best = -1;
    double bestScore = 0.0;
    for (int k = lo; k <= hi; ++k) {
        if (magnitude[static_cast<std::size_t>(k)] < threshold)
            continue;
        const double score = harmonicScore(k);
        scoreSum += score;
        ++scoreCount;
        if (best < 0 || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    if (best < 0)
        return finish(DetectionStatus::NoCandidate);

    // A strong upper harmonic can outscore the fundamental; take the lowest sub-harmonic that
    // still carries energy.
    for (int d = 2; d <= kHarmonics; ++d) {
        const int c = best / d;
        if (c < lo)
            break;
        if (magnitude[static_cast<std::size_t>(c)] >= threshold)
            best = c;
    }

    const double confidence = harmonicScore(best) - scoreSum / scoreCount;
    diag.confidence = confidence;

    if (noiseProfile.size() > static_cast<std::size_t>(best) &&
        logMagnitude[static_cast<std::size_t>(best)] <=
            noiseProfile[static_cast<std::size_t>(best)] + kProfileMargin)
        return finish(DetectionStatus::Profile);

    if (confidence < kMinConfidence)
        return finish(DetectionStatus::LowConfidence);

    const double frequency = parabolicPeakOffset(best) * kSampleRate / fftSize;
    diag.frequency = frequency;

    if (floor + kHumTestDb > level && isMainsHumFrequency(frequency))
        return finish(DetectionStatus::Hum);

    return finish(DetectionStatus::None, frequency);
}

void FftAnalyzer::setLowestNote(int midi)
{
    setMinFrequencyHz(std::min(music::midiToFrequency(midi), kDefaultMinFrequencyHz));
}

void FftAnalyzer::beginCalibration()
{
    qInfo() << "Noise floor: calibration started";
    envelope = 0.0f;
    calibrationLevels.clear();
    noiseProfile.clear();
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
        const auto nth = calibrationLevels.begin() +
                         static_cast<std::ptrdiff_t>(calibrationLevels.size() / 5);
        std::nth_element(calibrationLevels.begin(), nth, calibrationLevels.end());
        floor = std::max(kLowestFloorDb, *nth);
        for (float& value : noiseProfile)
            value /= static_cast<float>(calibrationFrames);
        calibrationLevels.clear();
        calibrated = true;
    }
    qInfo().noquote() << "Noise floor: calibrated, floor" << floor << "dBFS, calibrated ="
                      << (calibrated ? "true" : "false");
}
