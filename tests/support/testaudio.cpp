/*
 * Builds test signals as plain sample vectors, writes them to disk, reads recorded output back and
 * measures it. The generators and combiners return new vectors, so a test can nest them and pass
 * the result to a writer or a measurement. Both playback readers share one frame loop and differ
 * in how they reduce a stereo pair to one value. No state is kept between calls, and the noise
 * depends on its seed, so a signal can be repeated exactly.
 */
#include "testaudio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>

namespace testaudio {

std::vector<float> tone(double hz, float amplitude, std::size_t samples,
                        const std::vector<float>& harmonics, double phase)
{
    std::vector<float> out(samples, 0.0f);
    for (std::size_t h = 0; h < harmonics.size(); ++h) {
        const double f = hz * double(h + 1);
        // Harmonics rise in frequency, so the first at or over half the sample rate ends the loop;
        // it and those after it would alias. At 10000 Hz the third, 30000, stops it and two
        // remain.
        if (f >= kRate / 2.0)
            break;
        const double w = 2.0 * std::numbers::pi * f / kRate;
        // Scaling the phase by the harmonic's number shifts the whole wave in time and keeps its
        // shape.
        for (std::size_t i = 0; i < samples; ++i)
            out[i] +=
                amplitude * harmonics[h] * float(std::sin(w * double(i) + phase * double(h + 1)));
    }
    return out;
}

std::vector<float> noise(float amplitude, std::size_t samples, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> out(samples);
    for (float& x : out)
        x = dist(engine);
    return out;
}

std::vector<float> add(std::vector<float> a, const std::vector<float>& b)
{
    // The shorter signal counts as silence past its end, so the sum is as long as the longer one.
    if (a.size() < b.size())
        a.resize(b.size(), 0.0f);
    for (std::size_t i = 0; i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<float> scaled(std::vector<float> a, float gain)
{
    for (float& x : a)
        x *= gain;
    return a;
}

void writeRaw(const std::filesystem::path& path, std::span<const float> samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size_bytes()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

namespace {
void put32(std::ofstream& out, std::uint32_t v)
{
    out.write(reinterpret_cast<const char*>(&v), 4);
}
void put16(std::ofstream& out, std::uint16_t v)
{
    out.write(reinterpret_cast<const char*>(&v), 2);
}
} // namespace

void writeWav(const std::filesystem::path& path, std::span<const float> samples, int rate)
{
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size_bytes());
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the samples. 48000 samples give 192000 + 36 = 192036.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 3); // IEEE float
    put16(out, 1);
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate) * 4);
    put16(out, 4);
    put16(out, 32);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(dataBytes));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

namespace {

// One value per interleaved stereo frame of the disk driver's file.
template <typename Of> std::vector<float> readFrames(const std::filesystem::path& path, Of of)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<float> values;
    float frame[2];
    // An incomplete last frame is dropped, and a file that cannot be opened gives an empty vector.
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
        values.push_back(of(frame[0], frame[1]));
    return values;
}

} // namespace

std::vector<float> readPlayback(const std::filesystem::path& path)
{
    return readFrames(path, [](float left, float) { return left; });
}

std::vector<float> readPlaybackLoudest(const std::filesystem::path& path)
{
    return readFrames(
        path, [](float left, float right) { return std::max(std::abs(left), std::abs(right)); });
}

double powerAt(std::span<const float> samples, double hz, int rate)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (const float x : samples) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Not divided by length: a sine of amplitude A over N samples gives about (A * N / 2) squared,
    // so compare spans of equal length.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double hzOf(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

float loudestFrameRms(std::span<const float> audio)
{
    constexpr std::size_t frame = 8192;
    float loudest = 0.0f;
    // Audio shorter than one frame never enters the loop and returns 0, which the synthetic
    // instruments' normalise() takes as nothing to scale.
    for (std::size_t i = 0; i + frame <= audio.size(); i += frame / 4) {
        double sum = 0.0;
        for (std::size_t j = i; j < i + frame; ++j)
            sum += double(audio[j]) * audio[j];
        loudest = std::max(loudest, static_cast<float>(std::sqrt(sum / frame)));
    }
    return loudest;
}

} // namespace testaudio
