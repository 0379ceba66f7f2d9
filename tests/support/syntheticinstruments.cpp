#include "syntheticinstruments.h"

#include "testaudio.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace synthetic {
namespace {

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kMaxPartials = 48;
constexpr double kHighestPartialHz = 12000.0;
constexpr int kControlStep = 64; // samples between updates of slowly moving gains
constexpr float kTargetRms = 0.05f;

double hzOf(int midi, double cents)
{
    return 440.0 * std::pow(2.0, (midi - 69 + cents / 100.0) / 12.0);
}

// A second-order resonance's gain at `hz`, 1 at its centre.
double resonance(double hz, double centre, double bandwidth)
{
    const double r = hz / centre;
    const double q = centre / bandwidth;
    return (1.0 / q) / std::sqrt((1.0 - r * r) * (1.0 - r * r) + (r / q) * (r / q));
}

// Two poles of high-pass at `corner`: how a body or soundboard leaves out what is below it.
double highPass(double hz, double corner)
{
    const double r = (hz / corner) * (hz / corner);
    return r / (1.0 + r);
}

struct Partial
{
    double ratio = 1.0; // of the fundamental
    double amplitude = 0.0;
    double decaySeconds = 1e9; // while held
    double phase = 0.0;
};

// What moves with time, common to all partials.
struct Motion
{
    double vibratoCents = 0.0;
    double vibratoHz = 5.5;
    double vibratoStart = 0.25; // seconds, then it grows over as long again
    double attackSeconds = 0.005;
    double releaseSeconds = 0.08;
    double vibratoPhase = 0.0;

    double centsAt(double t) const
    {
        if (vibratoCents <= 0.0 || t < vibratoStart)
            return 0.0;
        const double grow = std::min(1.0, (t - vibratoStart) / vibratoStart);
        return grow * vibratoCents * std::sin(kTwoPi * vibratoHz * t + vibratoPhase);
    }
    double envelopeAt(double t, double held) const
    {
        const double attack = std::min(1.0, t / attackSeconds);
        const double release = t < held ? 1.0 : std::exp(-(t - held) / (releaseSeconds / 4.0));
        return attack * release;
    }
};

// Sums the partials; `gainAt(hz, t)` is the body or vocal tract's filter at that moment.
template <typename Gain>
std::vector<float> additive(double f0, std::vector<Partial> partials, const Motion& motion,
                            const NoteShape& shape, Gain gainAt)
{
    const double held = shape.heldSeconds;
    const auto total = static_cast<std::size_t>((held + shape.tailSeconds) * kRate);
    std::vector<float> out(total, 0.0f);
    std::vector<double> gains(partials.size(), 0.0);
    double bend = 1.0;
    for (std::size_t i = 0; i < total; ++i) {
        const double t = double(i) / kRate;
        if (i % kControlStep == 0) {
            bend = std::pow(2.0, motion.centsAt(t) / 1200.0);
            for (std::size_t k = 0; k < partials.size(); ++k) {
                const auto& p = partials[k];
                gains[k] = p.amplitude * gainAt(f0 * p.ratio * bend, t) *
                           std::exp(-std::min(t, held) / p.decaySeconds);
            }
        }
        double sum = 0.0;
        for (std::size_t k = 0; k < partials.size(); ++k) {
            auto& p = partials[k];
            p.phase += kTwoPi * f0 * p.ratio * bend / kRate;
            if (p.phase > kTwoPi)
                p.phase -= kTwoPi;
            sum += gains[k] * std::sin(p.phase);
        }
        out[i] = static_cast<float>(sum * motion.envelopeAt(t, held));
    }
    return out;
}

std::vector<Partial> harmonicSeries(double f0, double inharmonicity, std::mt19937& random)
{
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    std::vector<Partial> partials;
    for (int k = 1; k <= kMaxPartials; ++k) {
        const double ratio = k * std::sqrt(1.0 + inharmonicity * k * k);
        if (f0 * ratio > kHighestPartialHz)
            break;
        partials.push_back({ratio, 0.0, 1e9, phase(random)});
    }
    return partials;
}

// A sawtooth's partials, falling as 1/n.
std::vector<Partial> sawtooth(double f0, std::mt19937& random)
{
    auto partials = harmonicSeries(f0, 0.0, random);
    for (std::size_t k = 0; k < partials.size(); ++k)
        partials[k].amplitude = 1.0 / double(k + 1);
    return partials;
}

// Vibrato of a depth and rate drawn from the ranges given (a depth asked for replaces the one
// drawn), at a phase of its own.
Motion withVibrato(std::mt19937& random, double fromCents, double toCents, double fromHz,
                   double toHz, double askedCents)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Motion motion;
    motion.vibratoCents = fromCents + (toCents - fromCents) * unit(random);
    if (askedCents > 0.0)
        motion.vibratoCents = askedCents;
    motion.vibratoHz = fromHz + (toHz - fromHz) * unit(random);
    motion.vibratoPhase = kTwoPi * unit(random);
    return motion;
}

// Noise through a one-pole low-pass at `cutoff`, shaped by `envelope(t)`.
template <typename Envelope>
void addNoise(std::vector<float>& out, double cutoff, float level, std::mt19937& random,
              Envelope envelope)
{
    std::normal_distribution<float> white(0.0f, 1.0f);
    const float a = static_cast<float>(std::exp(-kTwoPi * cutoff / kRate));
    float state = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        state = a * state + (1.0f - a) * white(random);
        out[i] += level * state * static_cast<float>(envelope(double(i) / kRate));
    }
}

void normalise(std::vector<float>& audio)
{
    const float loudest = testaudio::loudestFrameRms(audio);
    if (loudest > 0.0f)
        audio = testaudio::scaled(std::move(audio), kTargetRms / loudest);
}

std::vector<float> piano(int midi, const NoteShape& shape, std::mt19937& random)
{
    const double f0 = hzOf(midi, shape.cents);
    // Stiff strings stretch their partials, most in the treble and the deep bass.
    const double b =
        2e-4 * std::pow(2.0, (midi - 60) / 8.0) + 2e-4 * std::pow(2.0, -(midi - 36) / 8.0);
    auto partials = harmonicSeries(f0, b, random);
    // Two strings of a unison, a cent or two apart, beat against each other; coupled through
    // the bridge, they never cancel out quite.
    const double detune =
        std::pow(2.0, (1.0 + std::uniform_real_distribution<double>(0, 1)(random)) / 1200.0);
    const double base = 2.5 * std::pow(2.0, -(midi - 48) / 18.0); // seconds: the treble dies first
    std::vector<Partial> strings;
    for (std::size_t k = 0; k < partials.size(); ++k) {
        auto p = partials[k];
        const double hz = f0 * p.ratio;
        p.amplitude = std::pow(double(k + 1), -0.7) / (1.0 + std::pow(hz / 3000.0, 2.0));
        p.decaySeconds = base / (1.0 + hz / 1500.0);
        strings.push_back(p);
        p.ratio *= detune;
        p.amplitude *= 0.7;
        p.phase += 1.0;
        strings.push_back(p);
    }
    Motion motion;
    motion.attackSeconds = 0.002;
    motion.releaseSeconds = 0.12;
    // The soundboard carries little below 100 Hz.
    auto out =
        additive(f0, strings, motion, shape, [](double hz, double) { return highPass(hz, 110.0); });
    normalise(out);
    addNoise(out, 1500.0, 0.02f, random, [](double t) { return std::exp(-t / 0.01); });
    return out;
}

std::vector<float> violin(int midi, const NoteShape& shape, std::mt19937& random)
{
    const double f0 = hzOf(midi, shape.cents);
    auto partials = sawtooth(f0, random); // the bowed string's
    partials[0].amplitude *= 0.3;         // and a weak fundamental
    Motion motion = withVibrato(random, 20.0, 40.0, 5.0, 6.5, shape.vibratoCents);
    motion.attackSeconds = 0.06;
    motion.releaseSeconds = 0.1;
    // The body: the air mode, the main wood modes and the bridge hill, over a cut below the air
    // mode. Vibrato moves the partials across these peaks, so their strengths move with it.
    auto body = [](double hz, double) {
        return highPass(hz, 260.0) *
               (0.6 * resonance(hz, 275.0, 40.0) + 0.8 * resonance(hz, 460.0, 60.0) +
                0.7 * resonance(hz, 550.0, 70.0) + 0.5 * resonance(hz, 2500.0, 1200.0) + 0.15);
    };
    auto out = additive(f0, partials, motion, shape, body);
    normalise(out);
    const double held = shape.heldSeconds;
    addNoise(out, 4000.0, 0.004f, random, [held](double t) { return t < held ? 1.0 : 0.0; });
    return out;
}

std::vector<float> guitar(int midi, const NoteShape& shape, std::mt19937& random)
{
    const double f0 = hzOf(midi, shape.cents);
    auto partials = harmonicSeries(f0, 1e-5, random);
    // Plucked between a ninth and a third of the string's length from the bridge: the partials
    // with a node there are missing, the third among them at a third.
    const double pluckedAt = std::uniform_real_distribution<double>(0.11, 0.34)(random);
    const double base = 1.8 * std::pow(2.0, -(midi - 40) / 24.0);
    auto body = [](double hz) {
        return 0.4 + resonance(hz, 100.0, 25.0) + 0.8 * resonance(hz, 200.0, 40.0) +
               0.5 * resonance(hz, 400.0, 80.0);
    };
    for (std::size_t k = 0; k < partials.size(); ++k) {
        const double n = double(k + 1);
        auto& p = partials[k];
        p.amplitude = std::abs(std::sin(std::numbers::pi * n * pluckedAt)) / n * body(f0 * p.ratio);
        p.decaySeconds = base / (1.0 + std::pow(f0 * p.ratio / 1500.0, 2.0));
    }
    if (partials.size() > 1)
        partials[0].amplitude = 0.1 * partials[1].amplitude; // 20 dB under the second partial
    Motion motion;
    motion.attackSeconds = 0.001;
    motion.releaseSeconds = 0.1;
    auto out = additive(f0, partials, motion, shape, [](double, double) { return 1.0; });
    normalise(out);
    addNoise(out, 3000.0, 0.03f, random, [](double t) { return std::exp(-t / 0.005); });
    return out;
}

std::vector<float> voice(int midi, const NoteShape& shape, std::mt19937& random)
{
    const double f0 = hzOf(midi, shape.cents);
    auto partials = sawtooth(f0, random); // the glottis's pulses
    Motion motion = withVibrato(random, 20.0, 35.0, 4.5, 6.0, shape.vibratoCents);
    motion.vibratoStart = 0.3;
    motion.attackSeconds = 0.04;
    motion.releaseSeconds = 0.12;
    // The vowel moves from "ah" through "oh" to "oo" while the note is held.
    struct Vowel
    {
        double f1, f2, f3;
    };
    const bool high = midi >= 60;
    const Vowel from = high ? Vowel{850, 1300, 2900} : Vowel{700, 1220, 2600};
    const Vowel to = high ? Vowel{450, 900, 2800} : Vowel{330, 700, 2500};
    const double held = shape.heldSeconds;
    auto tract = [=](double hz, double t) {
        const double x = std::clamp(t / held, 0.0, 1.0);
        const double f1 = from.f1 + (to.f1 - from.f1) * x;
        const double f2 = from.f2 + (to.f2 - from.f2) * x;
        const double f3 = from.f3 + (to.f3 - from.f3) * x;
        return resonance(hz, f1, 90.0) + 0.5 * resonance(hz, f2, 110.0) +
               0.25 * resonance(hz, f3, 160.0) + 0.05;
    };
    auto out = additive(f0, partials, motion, shape, tract);
    normalise(out);
    addNoise(out, 2500.0, 0.003f, random, [held](double t) { return t < held ? 1.0 : 0.0; });
    return out;
}

} // namespace

std::string_view nameOf(Instrument instrument)
{
    switch (instrument) {
    case Instrument::Piano:
        return "piano";
    case Instrument::Violin:
        return "violin";
    case Instrument::Guitar:
        return "guitar";
    case Instrument::Voice:
        return "voice";
    }
    return "?";
}

std::vector<float> render(Instrument instrument, int midi, const NoteShape& shape)
{
    std::mt19937 random(shape.seed * 7919u + static_cast<unsigned>(midi));
    std::vector<float> out;
    switch (instrument) {
    case Instrument::Piano:
        out = piano(midi, shape, random);
        break;
    case Instrument::Violin:
        out = violin(midi, shape, random);
        break;
    case Instrument::Guitar:
        out = guitar(midi, shape, random);
        break;
    case Instrument::Voice:
        out = voice(midi, shape, random);
        break;
    }
    return out;
}

} // namespace synthetic
