#pragma once

// The sources of notes the detector's measuring tools judge: sampled and FM banks rendered
// through FluidSynth, the Salamander piano's recordings, and instruments synthesised here.
// Each source says whether it shares recordings with the program's own bank (a control, whose
// figures flatter) or not.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corpus {

// One note, `cents` off its pitch, held 1.5 s and released over 0.3 s, as mono 48000 Hz.
using RenderNote = std::function<std::vector<float>(int midi, double cents)>;

// The room a recorded note was made in, as much of it as asked for and at the level it has
// under that note once rendered.
using RenderRoom = std::function<std::vector<float>(int midi, std::size_t samples)>;

struct SourceInstrument
{
    std::string name;
    int lowest = 0, highest = 0; // MIDI, the range the program's instrument plays
    RenderNote render;
    RenderRoom room; // empty for a source made without one
};

struct Source
{
    std::string name;
    bool control = false; // shares recordings with the program's bank
    std::vector<SourceInstrument> instruments;
};

inline constexpr double kHeldSeconds = 1.5;
inline constexpr double kTailSeconds = 0.3;

// Every source found on this machine; `skipped` gets a line for each that is not, saying how
// to get it.
std::vector<Source> availableSources(std::vector<std::string>& skipped);

// The Salamander recordings fetched by scripts/fetch-corpus.sh (PELICORDA_CACHE, default
// ~/.cache/pelicorda); empty when they are not there.
std::filesystem::path salamanderFolder();

} // namespace corpus
