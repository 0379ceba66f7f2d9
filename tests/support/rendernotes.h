#pragma once

// Renders notes of General MIDI instruments from the installed MuseScore SoundFont, offline,
// as mono float at 48000 Hz: realistic sampled instruments for the detector's tests and tools.

#include <filesystem>
#include <string>
#include <vector>

namespace testaudio {

// General MIDI programs used to stand for the instruments players bring.
inline constexpr int kProgramPiano = 0;
inline constexpr int kProgramNylonGuitar = 24;
inline constexpr int kProgramSteelGuitar = 25;
inline constexpr int kProgramFingerBass = 33;
inline constexpr int kProgramViolin = 40;
inline constexpr int kProgramChoirAahs = 52;
inline constexpr int kProgramVoiceOohs = 53;

// The SoundFont Debian installs with musescore-general-soundfont-small; empty when missing.
std::filesystem::path installedSoundFont();

// One note held for `heldSeconds`, then released and rendered for `tailSeconds` more.
// Throws std::runtime_error when the SoundFont cannot be loaded.
std::vector<float> renderNote(int program, int midi, double heldSeconds, double tailSeconds = 0.3,
                              int velocity = 100);

} // namespace testaudio
