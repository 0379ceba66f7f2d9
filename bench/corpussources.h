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
inline constexpr float kTargetRms = 0.05f; // -26 dBFS: the loudest 8192 samples of a recorded note

// Each instrument's whole range, as a player's own may reach it: a guitar and a bass to their
// 24th fret (E2-E6, E1-G4), a violin beyond first position G3-E7, a piano from C2 to the
// 88-key piano's C8, and a bass and a soprano voice (to C6).
struct Compass
{
    int lowest, highest; // MIDI
};
inline constexpr Compass kGuitar{40, 88};
inline constexpr Compass kBass{28, 67};
inline constexpr Compass kViolin{55, 100};
inline constexpr Compass kPiano{36, 108};
inline constexpr Compass kBassVoice{40, 64};
inline constexpr Compass kSopranoVoice{60, 84};

// How far from equal temperament a note sounds, in cents from `flattest` to `sharpest`: where
// the fundamental of its first sustained 0.7 s is strongest. A note over 1 kHz is measured on
// its first 0.17 s from 20 ms in: a piano's top strings have died away into the hammer's knock
// and the room long before 0.7 s, and bins 6 Hz apart still part its cents.
double tuningOf(const std::vector<float>& recording, int midi, int flattest, int sharpest);

// Every source found on this machine; `skipped` gets a line for each that is not, saying how
// to get it.
std::vector<Source> availableSources(std::vector<std::string>& skipped);

// The Salamander recordings fetched by scripts/fetch-corpus.sh (PELICORDA_CACHE, default
// ~/.cache/pelicorda); empty when they are not there.
std::filesystem::path salamanderFolder();

} // namespace corpus
