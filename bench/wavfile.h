#pragma once

// Reads WAV files for the measuring tools: 16-bit PCM or 32-bit float, mono or stereo (mixed
// to mono).

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

struct WavAudio
{
    int rate = 0;
    std::vector<float> samples; // mono
};

// The audio, or a message saying what is wrong with the file.
std::variant<WavAudio, std::string> readWav(const std::filesystem::path& path);
