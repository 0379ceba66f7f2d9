// detect FILE.wav [--noise NOISE.wav] [--lowest MIDI] [--highest MIDI]
// detect --events FILE.wav [--noise NOISE.wav] [--lowest MIDI] [--highest MIDI]
//
// Runs a recording through the pitch detector exactly as the program does: one second of
// noise calibration, then consecutive, non-overlapping 8192-sample frames. Prints a line per
// frame: index, fundamental in Hz (0 for none), note, cents, confidence and the reason, and for a
// named note the period's frequency before its octave was settled. The first two columns are a
// fixed format that other tools read.
//
// With --events the recording goes through the listening pipeline the window uses instead, in
// 10 ms polls after the same second of calibration, and a line is printed per decided note: the
// sample index in the file at which the decision was available (the end of the audio the
// pipeline had consumed when it emitted the note), the MIDI number, and the sample index where
// the pipeline put the note's onset. Lines starting with # are comments.

#include "listening/samplerate.h"
#include "listening/fftanalyzer.h"
#include "music/note.h"
#include "pipelinerun.h"
#include "wavfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFrame = 8192;
constexpr int kRate = kListeningSampleRate;

int fail(const std::string& message)
{
    std::fprintf(stderr, "detect: %s\n", message.c_str());
    return 2;
}

int usage()
{
    return fail("usage: detect [--events] FILE.wav [--noise NOISE.wav] [--lowest MIDI] "
                "[--highest MIDI]");
}

std::optional<WavAudio> load(const std::string& path, std::string& error)
{
    auto result = readWav(path);
    if (auto* message = std::get_if<std::string>(&result)) {
        error = *message;
        return std::nullopt;
    }
    auto audio = std::get<WavAudio>(std::move(result));
    if (audio.rate != kRate) {
        error = path + " is at " + std::to_string(audio.rate) + " Hz; 48000 Hz is needed";
        return std::nullopt;
    }
    return audio;
}

// By default any instrument's notes are searched for: from a semitone under E1 up to C8.
constexpr int kDefaultLowest = 27;
constexpr int kDefaultHighest = 108;

int printEvents(const std::vector<float>& samples, const std::vector<float>& noise, int lowest,
                int highest)
{
    std::printf("# sample_index midi onset_index (notes searched for %d to %d)\n", lowest, highest);
    for (const DecidedNote& note : listenThroughPipeline(samples, noise, lowest, highest))
        std::printf("%lld %ld %lld\n", static_cast<long long>(note.sample), note.midi,
                    static_cast<long long>(note.onset));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string file, noiseFile;
    std::optional<int> lowest;
    int highest = kDefaultHighest;
    bool eventsWanted = false;
    const auto midiArgument = [](const char* text) -> std::optional<int> {
        char* end = nullptr;
        const long midi = std::strtol(text, &end, 10);
        if (*end != '\0' || midi < 0 || midi > 127)
            return std::nullopt;
        return static_cast<int>(midi);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--events") {
            eventsWanted = true;
        } else if (arg == "--noise" && i + 1 < argc) {
            noiseFile = argv[++i];
        } else if (arg == "--lowest" && i + 1 < argc) {
            lowest = midiArgument(argv[++i]);
            if (!lowest)
                return fail("--lowest takes a MIDI number from 0 to 127");
        } else if (arg == "--highest" && i + 1 < argc) {
            const auto midi = midiArgument(argv[++i]);
            if (!midi)
                return fail("--highest takes a MIDI number from 0 to 127");
            highest = *midi;
        } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty())
        return usage();

    std::string error;
    const auto audio = load(file, error);
    if (!audio)
        return fail(error);
    std::vector<float> noise(kRate, 0.0f); // one second of silence when no noise is given
    if (!noiseFile.empty()) {
        const auto noiseAudio = load(noiseFile, error);
        if (!noiseAudio)
            return fail(error);
        noise = noiseAudio->samples;
    }

    if (eventsWanted)
        return printEvents(audio->samples, noise, lowest.value_or(kDefaultLowest), highest);

    FftAnalyzer analyzer(kFrame);
    if (lowest)
        analyzer.setLowestNote(*lowest);
    analyzer.setHighestNote(highest);

    // One second of calibration, as the program does: whole frames until a second is covered.
    analyzer.beginCalibration();
    std::vector<float> frame(kFrame);
    for (std::size_t at = 0; at < std::size_t(kRate); at += kFrame) {
        std::fill(frame.begin(), frame.end(), 0.0f);
        const std::size_t have =
            at < noise.size() ? std::min<std::size_t>(kFrame, noise.size() - at) : 0;
        std::copy_n(noise.begin() + static_cast<std::ptrdiff_t>(at), have, frame.begin());
        analyzer.detectFundamental(frame);
    }
    analyzer.endCalibration();

    const auto& samples = audio->samples;
    for (std::size_t index = 0; (index + 1) * kFrame <= samples.size(); ++index) {
        const std::span<const float> view(samples.data() + index * kFrame, kFrame);
        const auto hz = analyzer.detectFundamental(view);
        const auto& d = analyzer.diagnostics();
        if (hz) {
            const music::Note note = music::frequencyToNote(*hz, 0);
            std::printf("%zu %.3f %s%d %+.1f %.2f %s %.1f\n", index, *hz, note.name.c_str(),
                        note.octave, note.cents, d.confidence, detectionStatusName(d.status),
                        d.keyMaximumFrequency);
        } else {
            std::printf("%zu 0 - 0 %.2f %s\n", index, d.confidence, detectionStatusName(d.status));
        }
    }
    return 0;
}
