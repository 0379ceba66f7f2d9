#include "rendernotes.h"

#include <fluidsynth.h>

#include <memory>
#include <stdexcept>

namespace testaudio {
namespace {

constexpr double kRenderRate = 48000.0;

struct Synth
{
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int fontId = -1;

    Synth()
    {
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate);
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        synth = new_fluid_synth(settings);
        const auto path = installedSoundFont();
        if (!synth || path.empty() || (fontId = fluid_synth_sfload(synth, path.c_str(), 1)) < 0)
            throw std::runtime_error("cannot load the SoundFont " + path.string());
    }
    ~Synth()
    {
        if (synth)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
};

Synth& sharedSynth()
{
    static Synth synth; // loading the bank once keeps a run of many notes quick
    return synth;
}

void renderInto(fluid_synth_t* synth, std::vector<float>& out, std::size_t frames)
{
    std::vector<float> left(frames), right(frames);
    fluid_synth_write_float(synth, static_cast<int>(frames), left.data(), 0, 1, right.data(), 0, 1);
    for (std::size_t i = 0; i < frames; ++i)
        out.push_back(0.5f * (left[i] + right[i]));
}

} // namespace

std::filesystem::path installedSoundFont()
{
    const std::filesystem::path lite = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";
    return std::filesystem::exists(lite) ? lite : std::filesystem::path{};
}

std::vector<float> renderNote(int program, int midi, double heldSeconds, double tailSeconds,
                              int velocity)
{
    Synth& s = sharedSynth();
    fluid_synth_system_reset(s.synth);
    fluid_synth_program_select(s.synth, 0, s.fontId, 0, program);
    std::vector<float> out;
    fluid_synth_noteon(s.synth, 0, midi, velocity);
    renderInto(s.synth, out, static_cast<std::size_t>(heldSeconds * kRenderRate));
    fluid_synth_noteoff(s.synth, 0, midi);
    renderInto(s.synth, out, static_cast<std::size_t>(tailSeconds * kRenderRate));
    return out;
}

} // namespace testaudio
