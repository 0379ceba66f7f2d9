#include "corpussources.h"

#include "listening/samplerate.h"
#include "stksource.h"

#include "rendernotes.h"
#include "syntheticinstruments.h"
#include "testaudio.h"
#include "wavfile.h"

#include "listening/fftanalyzer.h"
#include "music/note.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <regex>
#include <variant>

namespace corpus {
namespace {

constexpr int kRate = kListeningSampleRate;

struct Range
{
    const char* name;
    int program;
    // MIDI numbers, both ends included.
    int lowest, highest;
};

// The bank's instruments over each one's whole range.
const Range kBankInstruments[] = {
    {"guitar", testaudio::kProgramNylonGuitar, kGuitar.lowest, kGuitar.highest},
    {"bass", testaudio::kProgramFingerBass, kBass.lowest, kBass.highest},
    {"violin", testaudio::kProgramViolin, kViolin.lowest, kViolin.highest},
    {"piano", testaudio::kProgramPiano, kPiano.lowest, kPiano.highest},
    {"voice (bass)", testaudio::kProgramVoiceOohs, kBassVoice.lowest, kBassVoice.highest},
    {"voice (soprano)", testaudio::kProgramVoiceOohs, kSopranoVoice.lowest, kSopranoVoice.highest},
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
std::vector<float> playedFaster(const std::vector<float>& recording, double ratio,
                                std::size_t length)
{
    std::vector<float> out(length, 0.0f);
    auto at = [&](long i) {
        return i >= 0 && static_cast<std::size_t>(i) < recording.size()
                   ? recording[static_cast<std::size_t>(i)]
                   : 0.0f;
    };
    for (std::size_t n = 0; n < length; ++n) {
        const double x = double(n) * ratio;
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

// The first sound of a recording: where it first reaches 5% of its peak.
std::size_t attackOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float x : samples)
        peak = std::max(peak, std::abs(x));
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(),
                     [&](float x) { return std::abs(x) > 0.05f * peak; }) -
        samples.begin());
}

} // namespace

double tuningOf(const std::vector<float>& recording, int midi, int flattest, int sharpest)
{
    const double pitch = music::midiToFrequency(midi);
    const bool high = pitch > 1000.0;
    const std::size_t from = high ? kRate / 50 : kRate / 10;
    const std::size_t length = high ? 8192 : 32768;
    if (recording.size() < from + length)
        return 0.0;
    auto power = [&](double cents) {
        const double w = 2.0 * std::numbers::pi * pitch * std::pow(2.0, cents / 1200.0) / kRate;
        std::complex<double> sum = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / length);
            sum += hann * recording[from + i] * std::polar(1.0, -w * double(i));
        }
        return std::norm(sum);
    };
    // Every 10 cents, then every cent about the best.
    auto strongest = [&](int lowest, int highest, int step) {
        int best = lowest;
        double bestPower = -1.0;
        for (int cents = lowest; cents <= highest; cents += step) {
            if (const double p = power(cents); p > bestPower)
                bestPower = p, best = cents;
        }
        return best;
    };
    const int coarse = strongest(flattest, sharpest, 10);
    return strongest(std::max(flattest, coarse - 9), std::min(sharpest, coarse + 9), 1);
}

namespace {

struct Recording
{
    std::vector<float> samples; // from its first sound (the encoder's delay cut)
    float roomRms = 0.0f;       // of the room before the key was struck
    double tuning = 0.0;        // cents from equal temperament
};

std::optional<Source> salamanderSource(const std::filesystem::path& folder)
{
    // File names like "D#3v10.wav": the note's name and octave, C4 being MIDI 60.
    static const std::regex name(R"(([A-G])(#?)(-?\d)v\d+\.wav)");
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    auto recordings = std::make_shared<std::map<int, Recording>>();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(file, m, name))
            continue;
        const int midi =
            letters.at(m[1].str()[0]) + (m[2].length() ? 1 : 0) + (std::stoi(m[3].str()) + 1) * 12;
        auto wav = readWav(entry.path());
        auto* audio = std::get_if<WavAudio>(&wav);
        if (!audio || audio->rate != kRate)
            continue;
        const std::size_t attack = attackOf(audio->samples);
        const std::size_t lead = std::min<std::size_t>(attack, 48);
        Recording recording;
        // The room before the key, short of the attack's own first rise.
        recording.roomRms =
            attack > 2 * lead ? FftAnalyzer::rms({audio->samples.data(), attack - lead}) : 0.0f;
        recording.samples.assign(audio->samples.begin() + std::ptrdiff_t(attack - lead),
                                 audio->samples.end());
        // The piano is tuned stretched, as pianos are: its top octave 25-60 cents sharp. Every
        // note is judged against equal temperament, clean and 20 cents off it, so each
        // recording from middle C up is played at its equal-tempered pitch (below, its
        // fundamental is too weak to measure this way, and the stretch under 15 cents to C2).
        // (The top C is stretched 90 cents.)
        recording.tuning = midi >= 60 ? tuningOf(recording.samples, midi, -70, 120) : 0.0;
        (*recordings)[midi] = std::move(recording);
    }
    if (recordings->empty())
        return std::nullopt;
    // The room the piano was recorded in, as its top string leaves it once it has died away
    // (a second of it, from a second after the key): low rumble 25 dB under a soft high note.
    const Recording& top = recordings->rbegin()->second;
    auto room = std::make_shared<std::vector<float>>();
    if (top.samples.size() >= std::size_t(2.2 * kRate))
        room->assign(top.samples.begin() + kRate,
                     top.samples.begin() + std::ptrdiff_t(2.2 * kRate));
    const float roomRms = room->empty() ? 0.0f : FftAnalyzer::rms(*room);

    auto nearestTo = [recordings](int midi) {
        return std::min_element(recordings->begin(), recordings->end(),
                                [midi](const auto& a, const auto& b) {
                                    return std::abs(a.first - midi) < std::abs(b.first - midi);
                                });
    };
    // The note, and the gain that brought it to the corpus's level.
    auto played = [nearestTo](int midi, double cents) {
        const auto nearest = nearestTo(midi);
        const Recording& recording = nearest->second;
        const double ratio =
            std::pow(2.0, (midi - nearest->first + (cents - recording.tuning) / 100.0) / 12.0);
        const auto held = static_cast<std::size_t>(kHeldSeconds * kRate);
        const auto length = static_cast<std::size_t>((kHeldSeconds + kTailSeconds) * kRate);
        auto note = playedFaster(recording.samples, ratio, length);
        // The damper falls at the release.
        for (std::size_t i = held; i < length; ++i)
            note[i] *= static_cast<float>(std::exp(-double(i - held) / (0.03 * kRate)));
        const float level = testaudio::loudestFrameRms(note);
        const float gain = level > 0.0f ? kTargetRms / level : 1.0f;
        for (float& x : note)
            x *= gain;
        return std::pair(std::move(note), gain);
    };
    auto render = [played](int midi, double cents) { return played(midi, cents).first; };
    // The program calibrates on the room it listens in: each note's is the room its recording
    // was made in, at the level the room had in that recording.
    RenderRoom recordedRoom;
    if (roomRms > 0.0f)
        recordedRoom = [played, nearestTo, room, roomRms](int midi, std::size_t samples) {
            const float gain = played(midi, 0.0).second * nearestTo(midi)->second.roomRms / roomRms;
            std::vector<float> out(samples);
            for (std::size_t i = 0; i < samples; ++i)
                out[i] = gain * (*room)[i % room->size()];
            return out;
        };
    return Source{"Salamander piano",
                  false,
                  {{"piano", kPiano.lowest, kPiano.highest, render, recordedRoom}}};
}

Source syntheticSource(synthetic::Instrument instrument)
{
    auto render = [instrument](int midi, double cents) {
        synthetic::NoteShape shape;
        shape.heldSeconds = kHeldSeconds;
        shape.tailSeconds = kTailSeconds;
        shape.cents = cents;
        shape.seed = static_cast<std::uint32_t>(std::lround(cents)) + 100u;
        return synthetic::render(instrument, midi, shape);
    };
    const std::string name = "synthetic " + std::string(synthetic::nameOf(instrument));
    switch (instrument) {
    case synthetic::Instrument::Piano:
        return {name, false, {{"piano", kPiano.lowest, kPiano.highest, render}}};
    case synthetic::Instrument::Violin:
        return {name, false, {{"violin", kViolin.lowest, kViolin.highest, render}}};
    case synthetic::Instrument::Guitar:
        return {name, false, {{"guitar", kGuitar.lowest, kGuitar.highest, render}}};
    case synthetic::Instrument::Voice:
        return {name,
                false,
                {{"voice (bass)", kBassVoice.lowest, kBassVoice.highest, render},
                 {"voice (soprano)", kSopranoVoice.lowest, kSopranoVoice.highest, render}}};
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
    // Last, so the phrases drawn for the sources before stay those measured before it came.
    if (auto stk = stkSource(skipped))
        sources.push_back(std::move(*stk));
    return sources;
}

} // namespace corpus
