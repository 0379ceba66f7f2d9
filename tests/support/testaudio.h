#pragma once

// Synthetic test signals at 48000 Hz: harmonic tones, noise, silence, and raw/WAV files for
// feeding SDL's disk driver and the detector tools.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace testaudio {

inline constexpr int kRate = 48000;

// A tone whose k-th harmonic (k from 1) has amplitude harmonics[k-1] times `amplitude`.
std::vector<float> tone(double hz, float amplitude, std::size_t samples,
                        const std::vector<float>& harmonics = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f},
                        double phase = 0.0);

// White noise, uniform in [-amplitude, amplitude], from a fixed seed.
std::vector<float> noise(float amplitude, std::size_t samples, std::uint32_t seed = 7);

std::vector<float> add(std::vector<float> a, const std::vector<float>& b);
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b);
std::vector<float> scaled(std::vector<float> a, float gain);

// The RMS of the loudest 8192 samples (the detector's frame), stepping by a quarter of that.
float loudestFrameRms(std::span<const float> audio);

// Raw native float32, as SDL's disk driver reads it.
void writeRaw(const std::filesystem::path& path, std::span<const float> samples);
// 32-bit float WAV, mono.
void writeWav(const std::filesystem::path& path, std::span<const float> samples, int rate = kRate);

// The left channel of what SDL's disk driver wrote for a playback stream (interleaved stereo
// float32).
std::vector<float> readPlayback(const std::filesystem::path& path);
// The same file's loudest channel, frame by frame (magnitudes): what is heard of the output.
std::vector<float> readPlaybackLoudest(const std::filesystem::path& path);
// The power of one frequency over the whole of `samples` (Goertzel).
double powerAt(std::span<const float> samples, double hz, int rate);
// The frequency of a MIDI note, A4 = 440 Hz.
double hzOf(int midi);

} // namespace testaudio
