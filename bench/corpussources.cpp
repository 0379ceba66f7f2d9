/*
 * Builds the list of note sources that the measuring tools play through the detector. Each source
 * pairs note ranges with a render closure, so finding a bank and loading recordings happens up
 * front, while a note is made only when a caller invokes the closure with a MIDI number and a
 * cents offset. The closures own or share what they need, so a Source stays usable after the
 * function that built it returns. Sound fonts go through a shared renderer, piano recordings are
 * resampled from the nearest recorded key, and synthetic instruments are computed directly.
 */
#include "corpussources.h"

#include "rendernotes.h"
#include "syntheticinstruments.h"
#include "testaudio.h"
#include "wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <variant>

namespace corpus {
namespace {

constexpr int kRate = 48000;
constexpr float kTargetRms = 0.05f; // -26 dBFS: the loudest 8192 samples of a recorded note

struct Range
{
    const char* name;
    int program;
    // MIDI numbers, both ends included.
    int lowest, highest;
};

// The ranges of the built-in instruments: guitar E2-G5, bass E1-A#3, violin in first position
// G3-B5, a 49-key keyboard C2-C6, and the bass and soprano voices.
const Range kBankInstruments[] = {
    {"guitar", testaudio::kProgramNylonGuitar, 40, 79},
    {"bass", testaudio::kProgramFingerBass, 28, 58},
    {"violin", testaudio::kProgramViolin, 55, 83},
    {"piano", testaudio::kProgramPiano, 36, 84},
    {"voice (bass)", testaudio::kProgramVoiceOohs, 40, 64},
    {"voice (soprano)", testaudio::kProgramVoiceOohs, 60, 81},
};

Source bankSource(const std::string& name, const std::filesystem::path& path, bool control)
{
    // Each instrument's closure holds a copy of this pointer, so the bank is opened once and lives
    // until the last closure is gone.
    auto renderer = std::make_shared<testaudio::NoteRenderer>(path);
    Source source{name, control, {}};
    for (const auto& range : kBankInstruments) {
        const int program = range.program;
        source.instruments.push_back(
            {range.name, range.lowest, range.highest, [renderer, program](int midi, double cents) {
                 return renderer->render(program, midi, kHeldSeconds, kTailSeconds, 100, cents);
             }});
    }
    return source;
}

// Reads the recording `ratio` times faster (Catmull-Rom between samples), as a sampler plays a
// recording for the notes beside it.
std::vector<float> played(const std::vector<float>& recording, double ratio, std::size_t length)
{
    std::vector<float> out(length, 0.0f);
    // Reads outside the recording give silence, so a note that outlasts its recording ends in
    // zeros and the four-point window needs no special case at either end.
    auto at = [&](long i) {
        return i >= 0 && static_cast<std::size_t>(i) < recording.size()
                   ? recording[static_cast<std::size_t>(i)]
                   : 0.0f;
    };
    for (std::size_t n = 0; n < length; ++n) {
        const double x = double(n) * ratio;
        // The fraction f runs from p1 to p2: at ratio 1 it is 0 throughout and the recording comes
        // back unchanged.
        const long i = static_cast<long>(std::floor(x));
        const float f = static_cast<float>(x - double(i));
        const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        out[n] =
            p1 +
            0.5f * f *
                (p2 - p0 +
                 f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + f * (3.0f * (p1 - p2) + p3 - p0)));
    }
    return out;
}

// The recording from its first sound: the encoder's delay and the room before the key are cut.
std::vector<float> fromAttack(std::vector<float> samples)
{
    float peak = 0.0f;
    for (const float x : samples)
        peak = std::max(peak, std::abs(x));
    // The threshold is relative to the recording's own peak, so soft and loud recordings are cut
    // at a comparable point.
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [&](float x) { return std::abs(x) > 0.05f * peak; });
    // Up to 48 samples, 1 ms at 48000 Hz, are kept before the threshold so the attack's rise
    // survives; the minimum stops the cut from reaching before the start.
    const auto lead = std::min<std::ptrdiff_t>(first - samples.begin(), 48);
    samples.erase(samples.begin(), first - lead);
    return samples;
}

std::optional<Source> salamanderSource(const std::filesystem::path& folder)
{
    // File names like "D#3v10.wav": the note's name and octave, C4 being MIDI 60.
    static const std::regex name(R"(([A-G])(#?)(-?\d)v\d+\.wav)");
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    // Keyed by MIDI number, so one recording is kept per key and a further file for the same key
    // replaces it. Shared, so copying the closure does not copy the audio.
    auto recordings = std::make_shared<std::map<int, std::vector<float>>>();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Must be a named variable: the matches in m point into this string.
        const std::string file = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(file, m, name))
            continue;
        // "D#3v10.wav" gives 2 + 1 + (3 + 1) * 12 = 51.
        const int midi =
            letters.at(m[1].str()[0]) + (m[2].length() ? 1 : 0) + (std::stoi(m[3].str()) + 1) * 12;
        auto wav = readWav(entry.path());
        // Nothing here converts sample rates, so a file at another rate is left out, as it would
        // sound at the wrong pitch.
        if (auto* audio = std::get_if<WavAudio>(&wav); audio && audio->rate == kRate)
            (*recordings)[midi] = fromAttack(std::move(audio->samples));
    }
    // The closure below dereferences the nearest recording, so it needs at least one.
    if (recordings->empty())
        return std::nullopt;
    auto render = [recordings](int midi, double cents) {
        // On a tie the lower key wins, since the map is walked in ascending order and min_element
        // keeps the first.
        const auto nearest = std::min_element(
            recordings->begin(), recordings->end(), [midi](const auto& a, const auto& b) {
                return std::abs(a.first - midi) < std::abs(b.first - midi);
            });
        // With the nearest recording at 57, note 58 at +20 cents gives 2^(1.2 / 12), about 1.072
        // times as fast.
        const double ratio = std::pow(2.0, (midi - nearest->first + cents / 100.0) / 12.0);
        const auto held = static_cast<std::size_t>(kHeldSeconds * kRate);
        const auto length = static_cast<std::size_t>((kHeldSeconds + kTailSeconds) * kRate);
        auto note = played(nearest->second, ratio, length);
        // The damper falls at the release.
        for (std::size_t i = held; i < length; ++i)
            note[i] *= static_cast<float>(std::exp(-double(i - held) / (0.03 * kRate)));
        // Measured after the damping, per note, so every key comes out equally loud. A silent note
        // has level 0 and is left alone rather than divided by it.
        const float level = testaudio::loudestFrameRms(note);
        if (level > 0.0f)
            for (float& x : note)
                x *= kTargetRms / level;
        return note;
    };
    return Source{"Salamander piano", false, {{"piano", 36, 84, render}}};
}

Source syntheticSource(synthetic::Instrument instrument)
{
    auto render = [instrument](int midi, double cents) {
        synthetic::NoteShape shape;
        shape.heldSeconds = kHeldSeconds;
        shape.tailSeconds = kTailSeconds;
        shape.cents = cents;
        // Depends on the detuning alone, so a rendering is repeatable: -20, 0 and 20 cents give
        // 80, 100 and 120.
        shape.seed = static_cast<std::uint32_t>(std::lround(cents)) + 100u;
        return synthetic::render(instrument, midi, shape);
    };
    const std::string name = "synthetic " + std::string(synthetic::nameOf(instrument));
    switch (instrument) {
    case synthetic::Instrument::Piano:
        return {name, false, {{"piano", 36, 84, render}}};
    case synthetic::Instrument::Violin:
        return {name, false, {{"violin", 55, 83, render}}};
    case synthetic::Instrument::Guitar:
        return {name, false, {{"guitar", 40, 79, render}}};
    case synthetic::Instrument::Voice:
        return {
            name, false, {{"voice (bass)", 40, 64, render}, {"voice (soprano)", 60, 81, render}}};
    }
    return {name, false, {}};
}

} // namespace

std::filesystem::path salamanderFolder()
{
    const char* cache = std::getenv("PELICORDA_CACHE");
    const char* home = std::getenv("HOME");
    // An empty PELICORDA_CACHE counts as unset, and without HOME the path starts at the current
    // directory.
    const std::filesystem::path root =
        cache && *cache ? std::filesystem::path(cache)
                        : std::filesystem::path(home ? home : ".") / ".cache" / "pelicorda";
    const auto folder = root / "corpus" / "salamander-1.0.5";
    // The folder alone is not enough: without the marker file it is treated as absent.
    return std::filesystem::exists(folder / ".complete") ? folder : std::filesystem::path{};
}

std::vector<Source> availableSources(std::vector<std::string>& skipped)
{
    // The corpus tool carries one running noise seed through the sources in this order, so adding,
    // removing or moving one changes the noise mixed into those after it.
    std::vector<Source> sources;
    if (const auto folder = salamanderFolder(); !folder.empty()) {
        if (auto source = salamanderSource(folder))
            sources.push_back(std::move(*source));
    } else {
        skipped.push_back("Salamander piano: run scripts/fetch-corpus.sh");
    }
    if (const auto opl3 = testaudio::opl3SoundFont(); !opl3.empty())
        sources.push_back(bankSource("OPL3 FM", opl3, false));
    else
        skipped.push_back("OPL3 FM: install Debian's opl3-soundfont (scripts/setup.sh)");
    for (const auto instrument : {synthetic::Instrument::Piano, synthetic::Instrument::Violin,
                                  synthetic::Instrument::Guitar, synthetic::Instrument::Voice})
        sources.push_back(syntheticSource(instrument));
    if (const auto own = testaudio::installedSoundFont(); !own.empty())
        sources.push_back(bankSource("MuseScore General (own bank)", own, true));
    if (const auto fluid = testaudio::fluidSoundFont(); !fluid.empty())
        sources.push_back(bankSource("Fluid R3 (shares its samples)", fluid, true));
    return sources;
}

} // namespace corpus
