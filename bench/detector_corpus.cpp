// detector_corpus [--write DIR]
//
// Runs the pitch detector over a corpus made here: synthetic tones with harmonics, a weak
// fundamental, noise, hum and silence, then every note of each instrument's normal range
// rendered from the installed MuseScore SoundFont. Prints a table of what it detects. With
// --write, each case is also saved as a 48000 Hz float WAV for the detect tool.
//
// For a note, the frame that holds the onset is left out; every later frame while the note is
// held and above the level gate should name it ("quiet" counts the frames it has decayed
// below the gate). For silence, noise and hum, no frame should name anything.

#include "listening/fftanalyzer.h"
#include <QtGlobal>
#include <QString>
#include "music/note.h"
#include "rendernotes.h"
#include "testaudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFrame = 8192;
constexpr int kRate = 48000;
constexpr std::size_t kOnsetOffset = 3000; // the note starts this far into a frame
constexpr double kHeldSeconds = 1.5;
constexpr float kRoomNoise = 0.0003f;      // about -76 dBFS

struct Outcome
{
    int frames = 0, right = 0, wrong = 0, none = 0, quiet = 0; // quiet: decayed below the gate
    double worstCents = 0.0;
    std::string firstMiss;
};

struct Instrument
{
    const char* name;
    int program;
    int lowest, highest;
};

// The ranges of the built-in instruments: guitar E2-G5, bass E1-A#3, violin in first position
// G3-B5, a 49-key keyboard C2-C6, and the bass and soprano voices.
const Instrument kInstruments[] = {
    {"guitar", testaudio::kProgramNylonGuitar, 40, 79},
    {"bass", testaudio::kProgramFingerBass, 28, 58},
    {"violin", testaudio::kProgramViolin, 55, 83},
    {"piano", testaudio::kProgramPiano, 36, 84},
    {"voice (bass)", testaudio::kProgramVoiceOohs, 40, 64},
    {"voice (soprano)", testaudio::kProgramVoiceOohs, 60, 81},
};

// Without a lowest note the search starts at the default 70 Hz.
std::unique_ptr<FftAnalyzer> calibratedAnalyzer(std::optional<int> lowestMidi)
{
    auto owned = std::make_unique<FftAnalyzer>(kFrame);
    FftAnalyzer& analyzer = *owned;
    if (lowestMidi)
        analyzer.setLowestNote(*lowestMidi);
    analyzer.beginCalibration();
    for (std::uint32_t i = 0; i < 6; ++i)
        analyzer.detectFundamental(testaudio::noise(kRoomNoise, kFrame, 1000 + i));
    analyzer.endCalibration();
    return owned;
}

// Runs `audio` (which starts kOnsetOffset samples into frame 0) and judges frames 1.. that end
// before `judgedSamples`.
Outcome judge(const std::vector<float>& audio, int expectedMidi, std::size_t judgedSamples,
              std::optional<int> lowestMidi)
{
    const auto owned = calibratedAnalyzer(lowestMidi);
    FftAnalyzer& analyzer = *owned;
    std::vector<float> input(kOnsetOffset, 0.0f);
    input.insert(input.end(), audio.begin(), audio.end());
    input = testaudio::add(std::move(input), testaudio::noise(kRoomNoise, input.size(), 77));
    Outcome out;
    for (std::size_t index = 0; (index + 1) * kFrame <= input.size(); ++index) {
        const auto hz = analyzer.detectFundamental({input.data() + index * kFrame, kFrame});
        if (index == 0 || (index + 1) * kFrame > judgedSamples + kOnsetOffset)
            continue;
        ++out.frames;
        if (!hz && expectedMidi >= 0 && analyzer.diagnostics().status == DetectionStatus::BelowFloor) {
            ++out.quiet;
            continue;
        }
        if (!hz) {
            if (expectedMidi < 0)
                ++out.right;
            else
                ++out.none;
            if (expectedMidi >= 0 && out.firstMiss.empty())
                out.firstMiss = std::string("frame ") + std::to_string(index) + " " +
                                detectionStatusName(analyzer.diagnostics().status);
            continue;
        }
        const music::Note note = music::frequencyToNote(*hz, 0);
        if (note.midi == expectedMidi) {
            ++out.right;
            out.worstCents = std::max(out.worstCents, std::abs(note.cents));
        } else {
            ++out.wrong;
            if (out.firstMiss.empty())
                out.firstMiss = "frame " + std::to_string(index) + " heard " +
                                music::noteName(static_cast<int>(note.midi), 0);
        }
    }
    return out;
}

void printRow(const std::string& label, const Outcome& o)
{
    std::printf("%-26s %6d %6d %6d %6d %6d %8.1f  %s\n", label.c_str(), o.frames, o.right, o.wrong,
                o.none, o.quiet, o.worstCents, o.firstMiss.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    std::filesystem::path writeDir;
    if (argc == 3 && std::string(argv[1]) == "--write")
        writeDir = argv[2];
    else if (argc != 1) {
        std::fprintf(stderr, "usage: detector_corpus [--write DIR]\n");
        return 2;
    }
    if (!writeDir.empty())
        std::filesystem::create_directories(writeDir);
    auto save = [&](const std::string& name, const std::vector<float>& audio) {
        if (!writeDir.empty())
            testaudio::writeWav(writeDir / (name + ".wav"), audio);
    };

    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::printf("%-26s %6s %6s %6s %6s %6s %8s  %s\n", "case", "frames", "right", "wrong", "none",
                "quiet", "|cents|", "first miss");

    const std::size_t twoSeconds = 2 * kRate;
    struct Synthetic
    {
        std::string name;
        std::vector<float> audio;
        int midi;
    };
    const std::vector<Synthetic> synthetic = {
        {"tone A2 harmonics", testaudio::tone(110.0, 0.2f, twoSeconds), 45},
        {"tone A4 harmonics", testaudio::tone(440.0, 0.2f, twoSeconds), 69},
        {"tone E5 +20 cents", testaudio::tone(music::midiToFrequency(76.2), 0.2f, twoSeconds), 76},
        {"weak fundamental G2", testaudio::tone(98.0, 0.2f, twoSeconds, {0.15f, 1.0f, 0.7f, 0.5f, 0.3f}), 43},
        {"missing fundamental G2", testaudio::tone(98.0, 0.2f, twoSeconds, {0.0f, 1.0f, 0.7f, 0.5f, 0.3f}), 43},
        {"silence", std::vector<float>(twoSeconds, 0.0f), -1},
        {"white noise -20 dB", testaudio::noise(0.17f, twoSeconds, 5), -1},
        // Hum about 17 dB above the room's floor, the level where it is rejected as hum.
        {"hum 50 Hz", testaudio::tone(50.0, 0.0015f, twoSeconds), -1},
        {"hum 60 Hz", testaudio::tone(60.0, 0.0015f, twoSeconds), -1},
        {"hum 100 Hz", testaudio::tone(100.0, 0.0015f, twoSeconds), -1},
        {"hum 120 Hz", testaudio::tone(120.0, 0.0015f, twoSeconds), -1},
    };
    for (const auto& s : synthetic) {
        save(s.name, s.audio);
        printRow(s.name, judge(s.audio, s.midi, s.audio.size(), std::nullopt));
    }

    if (testaudio::installedSoundFont().empty()) {
        std::printf("(no SoundFont installed: instrument notes skipped)\n");
        return 0;
    }
    for (const auto& instrument : kInstruments) {
        Outcome total;
        std::string misses;
        for (int midi = instrument.lowest; midi <= instrument.highest; ++midi) {
            const auto audio = testaudio::renderNote(instrument.program, midi, kHeldSeconds);
            const std::string name = std::string(instrument.name) + " " + music::noteName(midi, 0);
            save(name, audio);
            const Outcome o = judge(audio, midi, std::size_t(kHeldSeconds * kRate),
                                    instrument.lowest);
            total.frames += o.frames;
            total.right += o.right;
            total.wrong += o.wrong;
            total.none += o.none;
            total.quiet += o.quiet;
            total.worstCents = std::max(total.worstCents, o.worstCents);
            if (!o.firstMiss.empty())
                misses += " " + music::noteName(midi, 0) + "(" + o.firstMiss + ")";
        }
        total.firstMiss = misses;
        printRow(std::string(instrument.name) + " " + music::noteName(instrument.lowest, 0) + "-" +
                     music::noteName(instrument.highest, 0),
                 total);
    }
    return 0;
}
