#include "stksource.h"

#include "listening/samplerate.h"

#include "music/note.h"

#include "testaudio.h"

#ifdef PELICORDA_HAVE_STK
#include <stk/Bowed.h>
#include <stk/Plucked.h>
#include <stk/Rhodey.h>
#include <stk/StifKarp.h>
#include <stk/Stk.h>
#include <stk/VoicForm.h>
#endif

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace corpus {

#ifdef PELICORDA_HAVE_STK
namespace {

constexpr int kRate = kListeningSampleRate;
// Debian's stk package puts them here.
constexpr const char* kRawwaves = "/usr/share/stk/rawwaves/";

using MakeModel = std::function<std::unique_ptr<stk::Instrmnt>()>;

// One note of a fresh model at `hz`: struck, held, released, brought to the corpus's level.
// STK's noise comes from the C library's generator, seeded per note so a note sounds the same
// every run.
std::vector<float> sound(const MakeModel& make, double hz, unsigned seed)
{
    auto model = make();
    std::srand(seed);
    const auto held = static_cast<std::size_t>(kHeldSeconds * kRate);
    const auto length = static_cast<std::size_t>((kHeldSeconds + kTailSeconds) * kRate);
    std::vector<float> note(length);
    model->noteOn(hz, 0.8);
    for (std::size_t i = 0; i < length; ++i) {
        if (i == held)
            model->noteOff(0.5);
        note[i] = static_cast<float>(model->tick());
    }
    const float level = testaudio::loudestFrameRms(note);
    if (level > 0.0f)
        for (float& x : note)
            x *= kTargetRms / level;
    return note;
}

// The models sound off the frequency they are asked for: a stiff string's dispersion lengthens
// its loop (80-270 cents flat), a plucked string's loop filter delays it (up to 50 cents flat at
// the top), a bowed string wanders 30-40 cents. Each note is played at the frequency that
// sounds its equal-tempered pitch, found by measuring the note and asking again (twice), as
// the recordings are played at theirs.
SourceInstrument instrument(const char* name, Compass compass, MakeModel make)
{
    auto asked = std::make_shared<std::map<int, double>>(); // cents to ask for, by note
    return {name,
            compass.lowest,
            compass.highest,
            [make, asked](int midi, double cents) {
                const double pitch = music::midiToFrequency(midi);
                const auto seed = static_cast<unsigned>(midi * 101 + 1000);
                auto [at, added] = asked->try_emplace(midi, 0.0);
                for (int round = 0; added && round < 2; ++round)
                    at->second -= tuningOf(
                        sound(make, pitch * std::exp2(at->second / 1200.0), seed), midi, -300, 150);
                return sound(make, pitch * std::exp2((at->second + cents) / 1200.0),
                             seed + static_cast<unsigned>(std::lround(cents) + 100));
            },
            {}};
}

} // namespace

std::optional<Source> stkSource(std::vector<std::string>& skipped)
{
    if (!std::filesystem::exists(std::filesystem::path(kRawwaves) / "sinewave.raw")) {
        skipped.push_back("STK models: install Debian's stk for its rawwaves (scripts/setup.sh)");
        return std::nullopt;
    }
    stk::Stk::setSampleRate(kRate);
    stk::Stk::setRawwavePath(kRawwaves);
    stk::Stk::showWarnings(false);
    const auto plucked = [] { return std::make_unique<stk::Plucked>(20.0); };
    // STK's stretch compresses the upper partials (a second partial 130 cents under the
    // octave), unlike any piano's; the model's own stiffness is left as it is.
    const auto stiff = [] { return std::make_unique<stk::StifKarp>(20.0); };
    const auto bowed = [] {
        auto model = std::make_unique<stk::Bowed>(20.0);
        model->controlChange(1, 3.0);   // vibrato depth, about 15 cents
        model->controlChange(11, 40.0); // and rate, about 5.5 Hz
        return model;
    };
    const auto voice = [](const char* vowel) {
        return [vowel] {
            auto model = std::make_unique<stk::VoicForm>();
            model->setPhoneme(vowel);
            model->controlChange(1, 10.0); // vibrato depth
            return std::unique_ptr<stk::Instrmnt>(std::move(model));
        };
    };
    const auto rhodey = [] { return std::make_unique<stk::Rhodey>(); };
    return Source{"STK models",
                  false,
                  {instrument("guitar", kGuitar, plucked), instrument("bass", kBass, plucked),
                   // From D#5 up the model's bow mostly drives the string's second mode: its
                   // fundamental and odd partials 30-80 dB under the even ones, it sounds the
                   // octave above the note asked for.
                   instrument("violin", {kViolin.lowest, 74}, bowed),
                   instrument("piano", kPiano, stiff),
                   instrument("electric piano", {kPiano.lowest, 96}, rhodey),
                   instrument("voice (bass)", kBassVoice, voice("ooo")),
                   instrument("voice (soprano)", kSopranoVoice, voice("ahh"))}};
}

#else

std::optional<Source> stkSource(std::vector<std::string>& skipped)
{
    skipped.push_back("STK models: install Debian's libstk-dev and stk (scripts/setup.sh)");
    return std::nullopt;
}

#endif

} // namespace corpus
