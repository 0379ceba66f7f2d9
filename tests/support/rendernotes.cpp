/*
 * Renders single notes to mono samples at 48 kHz with FluidSynth, without an audio device. Each
 * NoteRenderer owns one synth with one loaded bank and reuses it, resetting it before every note.
 * The path functions yield an empty path when their bank is not installed, which makes
 * constructing a renderer throw.
 */
#include "rendernotes.h"

#include <fluidsynth.h>

#include <memory>
#include <stdexcept>

namespace testaudio {
namespace {

constexpr double kRenderRate = 48000.0;

constexpr int kBendCentre = 8192;
constexpr double kBendRangeCents = 200.0; // General MIDI's default: two semitones

// Appends to what is already in out, so successive calls continue the same sound without a gap.
void renderInto(fluid_synth_t* synth, std::vector<float>& out, std::size_t frames)
{
    std::vector<float> left(frames), right(frames);
    fluid_synth_write_float(synth, static_cast<int>(frames), left.data(), 0, 1, right.data(), 0, 1);
    for (std::size_t i = 0; i < frames; ++i)
        out.push_back(0.5f * (left[i] + right[i]));
}

} // namespace

struct NoteRenderer::Synth
{
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = -1;

    explicit Synth(const std::filesystem::path& path)
    {
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate);
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        // Only the instruments a test plays are decoded.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        synth = new_fluid_synth(settings);
        // A constructor that throws never reaches its destructor, so both objects are freed here
        // by hand, the synth before the settings it was built from.
        if (!synth || path.empty() || (fontId = fluid_synth_sfload(synth, path.c_str(), 1)) < 0) {
            if (synth)
                delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            throw std::runtime_error("cannot load the SoundFont " + path.string());
        }
    }
    ~Synth()
    {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
};

NoteRenderer::NoteRenderer(const std::filesystem::path& soundFont)
    : synth(std::make_unique<Synth>(soundFont))
{
}

NoteRenderer::~NoteRenderer() = default;

std::vector<float> NoteRenderer::render(int program, int midi, double heldSeconds,
                                        double tailSeconds, int velocity, double cents)
{
    fluid_synth_t* s = synth->synth;
    // Silences the previous note's tail and clears its bend. It has to come before the program is
    // selected, since a reset also undoes that choice.
    fluid_synth_system_reset(s);
    fluid_synth_program_select(s, 0, synth->fontId, 0, program);
    // 50 cents gives 8192 + 2048 = 10240. The bend is a 14-bit value, so cents must stay from -200
    // to just under 200.
    fluid_synth_pitch_bend(s, 0,
                           kBendCentre + static_cast<int>(cents / kBendRangeCents * kBendCentre));
    std::vector<float> out;
    fluid_synth_noteon(s, 0, midi, velocity);
    // Half a second held is 24000 frames; the release is sent only after they are rendered, so the
    // tail starts exactly there.
    renderInto(s, out, static_cast<std::size_t>(heldSeconds * kRenderRate));
    fluid_synth_noteoff(s, 0, midi);
    renderInto(s, out, static_cast<std::size_t>(tailSeconds * kRenderRate));
    return out;
}

std::filesystem::path fluidSoundFont()
{
    const std::filesystem::path fluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    return std::filesystem::exists(fluid) ? fluid : std::filesystem::path{};
}

std::filesystem::path opl3SoundFont()
{
    const std::filesystem::path opl3 = "/usr/share/sounds/sf2/OPL-3_FM_128M.sf2";
    return std::filesystem::exists(opl3) ? opl3 : std::filesystem::path{};
}

std::filesystem::path installedSoundFont()
{
    const std::filesystem::path lite = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";
    return std::filesystem::exists(lite) ? lite : std::filesystem::path{};
}

std::vector<float> renderNote(int program, int midi, double heldSeconds, double tailSeconds,
                              int velocity)
{
    // Built on the first call. If loading throws, the static stays unbuilt and the next call tries
    // again.
    static NoteRenderer shared(
        installedSoundFont()); // loading the bank once keeps many notes quick
    return shared.render(program, midi, heldSeconds, tailSeconds, velocity);
}

} // namespace testaudio
