#pragma once

// Renders notes of General MIDI instruments from the installed MuseScore SoundFont, offline,
// as mono float at 48000 Hz: realistic sampled instruments for the detector's tests and tools.

#include <filesystem>
#include <memory>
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
// Fluid R3, from Debian's fluid-soundfont-gm: other samples of the same instruments; empty
// when missing.
std::filesystem::path fluidSoundFont();
// Debian's opl3-soundfont: instruments made by FM synthesis, sharing no recording with the
// banks above; empty when missing.
std::filesystem::path opl3SoundFont();

// Renders notes from one SoundFont, loaded once.
class NoteRenderer
{
public:
    // Throws std::runtime_error when the SoundFont cannot be loaded.
    explicit NoteRenderer(const std::filesystem::path& soundFont);
    ~NoteRenderer();
    NoteRenderer(const NoteRenderer&) = delete;
    NoteRenderer& operator=(const NoteRenderer&) = delete;

    // One note held for `heldSeconds`, `cents` off its pitch, then released and rendered for
    // `tailSeconds` more.
    std::vector<float> render(int program, int midi, double heldSeconds, double tailSeconds = 0.3,
                              int velocity = 100, double cents = 0.0);

private:
    struct Synth;
    std::unique_ptr<Synth> synth;
};

// One note held for `heldSeconds`, then released and rendered for `tailSeconds` more.
// Throws std::runtime_error when the SoundFont cannot be loaded.
std::vector<float> renderNote(int program, int midi, double heldSeconds, double tailSeconds = 0.3,
                              int velocity = 100);

} // namespace testaudio
