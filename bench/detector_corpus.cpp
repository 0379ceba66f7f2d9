// detector_corpus [--write DIR] [--quick] [--source NAME]
//
// Runs the pitch detector over a corpus made here, frame by frame as the program listens (the
// instrument's lowest note, a floor calibrated on the background first), and prints what it
// names:
//   - synthetic tones: weak and missing fundamentals, a pure sine, strong second and third
//     harmonics, 20 cents off, and in noise and hum at 20 and 10 dB below the note;
//   - noise (white and pink) and hum alone, where nothing may be named;
//   - every note of each instrument's range from each source (corpussources.h): the Salamander
//     piano's recordings, the OPL3 FM bank, instruments synthesised here, and as controls the
//     program's own bank and Fluid R3, which shares its samples; clean, 20 cents sharp and
//     flat, in white and pink noise and in mains hum at 20 and 10 dB below the note's loudest
//     frame. Each source is reported per instrument, condition and octave, then summed up against
//     the targets, and the ten notes named worst are listed with every frame's reading.
// For a note, the frame holding the onset is left out; every later frame while the note is
// held and above the level gate is a sounding frame, and should name it. A wrong frame is an
// octave (or other harmonic) error, a semitone error, or other. "first" is the median index
// of the first right frame after the onset frame. With --write, each clean note is also saved
// as a 48000 Hz float WAV for the detect tool; --quick takes every third note; --source
// judges only the sources whose name holds NAME, and lists their worst notes, controls too.

#include "listening/samplerate.h"
#include "listening/fftanalyzer.h"
#include "music/note.h"

#include "corpussources.h"
#include "testaudio.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFrame = 8192;
constexpr int kRate = kListeningSampleRate;
constexpr std::size_t kOnsetOffset = 3000; // the note starts this far into frame 0
constexpr double kHeldSeconds = 1.5;
constexpr float kRoomNoise = 0.0003f; // about -76 dBFS
constexpr int kCalibrationFrames = 6;
// The synthetic tones and the backgrounds alone are searched up to C8, as widely as for any
// instrument.
constexpr int kWidestHighest = 108;

struct Tally
{
    long frames = 0, right = 0, octave = 0, semitone = 0, other = 0, none = 0;
    std::vector<double> cents;   // |cents| of right frames
    std::vector<int> firstRight; // per note
    long notesNeverRight = 0;
    long falseFrames = 0; // background cases: frames that named a note

    void add(const Tally& t)
    {
        frames += t.frames, right += t.right, octave += t.octave, semitone += t.semitone;
        other += t.other, none += t.none, notesNeverRight += t.notesNeverRight,
            falseFrames += t.falseFrames;
        cents.insert(cents.end(), t.cents.begin(), t.cents.end());
        firstRight.insert(firstRight.end(), t.firstRight.begin(), t.firstRight.end());
    }
    long wrong() const { return octave + semitone + other; }
};

template <typename T> double median(std::vector<T> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return static_cast<double>(values[values.size() / 2]);
}

double percent(long part, long whole)
{
    return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
}

float rmsOf(const float* data, std::size_t n)
{
    return FftAnalyzer::rms({data, n});
}

// The loudest frame's RMS of a note.
std::vector<float> hum(double hz, float rms, std::size_t samples)
{
    // Mains hum: the fundamental and its next three harmonics, falling off.
    auto h = testaudio::tone(hz, 1.0f, samples, {1.0f, 0.5f, 0.3f, 0.2f});
    const float now = rmsOf(h.data(), h.size());
    return testaudio::scaled(std::move(h), rms / now);
}

std::vector<float> whiteNoise(float rms, std::size_t samples, std::uint32_t seed)
{
    // Uniform in [-a, a] has RMS a / sqrt(3).
    return testaudio::noise(rms * std::sqrt(3.0f), samples, seed);
}

// Pink noise, as rooms and fans make it: equal power per octave (Paul Kellet's filter).
std::vector<float> pinkNoise(float rms, std::size_t samples, std::uint32_t seed)
{
    auto white = testaudio::noise(1.0f, samples, seed);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (float& x : white) {
        const double w = x;
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        x = static_cast<float>(b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        b6 = w * 0.115926;
    }
    const float now = rmsOf(white.data(), white.size());
    return testaudio::scaled(std::move(white), rms / now);
}

// The background of a case, long enough for calibration and the note after it.
struct Background
{
    std::string name;
    std::vector<float> audio; // the calibration frames first
    std::vector<float> extra; // the noise or hum in it beyond the room's, if any
};

// Calibrates on the background's first frames, then runs the note mixed into the rest of it.
Tally judge(const std::vector<float>& note, int expectedMidi, const Background& background,
            int lowestMidi, int highestMidi, double cents = 0.0, std::string* readings = nullptr)
{
    FftAnalyzer analyzer(kFrame);
    analyzer.setLowestNote(lowestMidi - 1); // a semitone below the instrument, as the program does
    analyzer.setHighestNote(highestMidi);
    analyzer.beginCalibration();
    for (int i = 0; i < kCalibrationFrames; ++i)
        analyzer.detectFundamental(
            {background.audio.data() + std::size_t(i) * kFrame, std::size_t(kFrame)});
    analyzer.endCalibration();

    const std::size_t start = std::size_t(kCalibrationFrames) * kFrame;
    std::vector<float> input(background.audio.begin() + static_cast<std::ptrdiff_t>(start),
                             background.audio.end());
    const std::size_t held = note.empty() ? input.size() : std::size_t(kHeldSeconds * kRate);
    for (std::size_t i = 0; i < note.size() && kOnsetOffset + i < input.size(); ++i)
        input[kOnsetOffset + i] += note[i];

    Tally t;
    std::optional<int> first;
    for (std::size_t index = 0; (index + 1) * kFrame <= input.size(); ++index) {
        const auto hz =
            analyzer.detectFundamental({input.data() + index * kFrame, std::size_t(kFrame)});
        if (expectedMidi < 0) {
            t.falseFrames += hz ? 1 : 0;
            continue;
        }
        if (index == 0 || (index + 1) * kFrame > held + kOnsetOffset)
            continue;
        if (!hz && analyzer.diagnostics().status == DetectionStatus::BelowFloor)
            continue; // decayed under the gate: not sounding
        if (!background.extra.empty()) {
            // Decayed under the noise or hum that came with it: not sounding either.
            const std::size_t at = index * kFrame;
            const std::size_t noteStart = at > kOnsetOffset ? at - kOnsetOffset : 0;
            const float noteLevel =
                noteStart + kFrame <= note.size() ? rmsOf(note.data() + noteStart, kFrame) : 0.0f;
            if (noteLevel < rmsOf(background.extra.data() + start + at, kFrame))
                continue;
        }
        ++t.frames;
        if (readings) {
            *readings += ' ';
            *readings += hz ? music::noteName(music::frequencyToNote(*hz, 0).midi, 0)
                            : std::string("-") + detectionStatusName(analyzer.diagnostics().status);
        }
        if (!hz) {
            ++t.none;
            continue;
        }
        const music::Note named = music::frequencyToNote(*hz, 0);
        const long d = std::labs(static_cast<long>(named.midi) - expectedMidi);
        if (d == 0) {
            ++t.right;
            t.cents.push_back(std::abs(named.cents - cents));
            if (!first)
                first = static_cast<int>(index);
        } else if (d % 12 == 0 || d == 19 || d == 28 || d == 31) {
            ++t.octave;
        } else if (d == 1) {
            ++t.semitone;
        } else {
            ++t.other;
        }
    }
    if (expectedMidi >= 0) {
        if (first)
            t.firstRight.push_back(*first);
        else if (t.frames > 0)
            ++t.notesNeverRight;
    }
    return t;
}

// White noise starts with the note when `withNote` is set, and the floor is the quiet room's:
// how well a note is named through a sudden noise. Mains hum never starts with a note: the
// floor is always calibrated on it. Without `withNote`, the floor is calibrated on the noise
// too: whether it is ever taken for a note.
std::vector<Background> backgroundsFor(float noteRms, std::size_t samples, std::uint32_t seed,
                                       bool withNote)
{
    const std::size_t total = std::size_t(kCalibrationFrames) * kFrame + samples;
    auto room = [&] { return testaudio::noise(kRoomNoise, total, seed); };
    auto startingWithNote = [&](std::vector<float> extra) {
        if (withNote)
            std::fill_n(extra.begin(), std::size_t(kCalibrationFrames) * kFrame, 0.0f);
        return extra;
    };
    auto with = [&](const char* name, std::vector<float> extra) {
        extra = startingWithNote(std::move(extra));
        return Background{name, testaudio::add(room(), extra), extra};
    };
    auto throughout = [&](const char* name, const std::vector<float>& extra) {
        return Background{name, testaudio::add(room(), extra), {}};
    };
    auto db = [&](double snr) { return noteRms / static_cast<float>(std::pow(10.0, snr / 20.0)); };
    const double mains = seed % 2 ? 50.0 : 60.0;
    return {
        {"clean", room(), {}},
        with("noise 20 dB", whiteNoise(db(20), total, seed + 1)),
        with("noise 10 dB", whiteNoise(db(10), total, seed + 2)),
        with("pink noise 20 dB", pinkNoise(db(20), total, seed + 3)),
        with("pink noise 10 dB", pinkNoise(db(10), total, seed + 4)),
        throughout("hum 20 dB", hum(mains, db(20), total)),
        throughout("hum 10 dB", hum(mains, db(10), total)),
    };
}

void printHeader()
{
    std::printf("%-34s %6s %7s %6s %6s %6s %6s %7s %7s %6s\n", "case", "frames", "right%", "oct",
                "semi", "other", "none", "wrong%", "|cents|", "first");
}

void printRow(const std::string& label, const Tally& t)
{
    std::printf("%-34s %6ld %7.2f %6ld %6ld %6ld %6ld %7.2f %7.1f %6.1f", label.c_str(), t.frames,
                percent(t.right, t.frames), t.octave, t.semitone, t.other, t.none,
                percent(t.wrong(), t.frames), median(t.cents), median(t.firstRight));
    if (t.notesNeverRight > 0)
        std::printf("  (%ld notes never right)", t.notesNeverRight);
    std::printf("\n");
}

void printBackgroundRow(const std::string& label, const Tally& t)
{
    std::printf("%-34s %ld frames named a note\n", label.c_str(), t.falseFrames);
}

struct NoteResult
{
    std::string label;
    long wrong = 0, none = 0;
    std::string readings;
};

// The notes a summary is given for: all, those up to E6 and those above it, where the
// search once stopped short of the note.
enum Band
{
    AllNotes,
    UpToE6,
    AboveE6,
    kBands
};
constexpr int kE6 = 88;
constexpr const char* kBandNames[kBands] = {"all notes", "notes up to E6", "notes above E6"};

struct Conditions
{
    Tally clean;    // clean and 20 cents sharp and flat
    Tally twentyDb; // noise and hum 20 dB under the note
    Tally tenDb;
};

struct SourceSummary
{
    std::string name;
    bool control = false;
    Conditions bands[kBands];
};

// The octave a note is in, as a register: "C4-B4".
std::string registerOf(int midi)
{
    const int octave = midi / 12 - 1;
    return "C" + std::to_string(octave) + "-B" + std::to_string(octave);
}

SourceSummary judgeSource(const corpus::Source& source, int step, std::uint32_t& seed,
                          const std::filesystem::path& writeDir, bool listControls,
                          std::vector<NoteResult>& worst)
{
    const std::size_t caseSamples = std::size_t(kHeldSeconds * kRate) + kOnsetOffset + kFrame;
    SourceSummary summary{source.name, source.control, {}};
    std::printf("\n%s%s\n", source.name.c_str(), source.control ? " (control)" : "");
    printHeader();
    for (const auto& instrument : source.instruments) {
        std::map<std::string, Tally> perCondition;
        std::map<int, Tally> perRegister;
        for (int midi = instrument.lowest; midi <= instrument.highest; midi += step) {
            for (const double cents : {0.0, 20.0, -20.0}) {
                const auto note = instrument.render(midi, cents);
                if (!writeDir.empty() && cents == 0.0)
                    testaudio::writeWav(writeDir / (source.name + " " + instrument.name + " " +
                                                    music::noteName(midi, 0) + ".wav"),
                                        note);
                const float level = testaudio::loudestFrameRms(note);
                auto backgrounds = backgroundsFor(level, caseSamples, seed++, true);
                if (instrument.room) {
                    // Calibrated on the room the note was recorded in; after the calibration
                    // the recording brings its room along.
                    const auto room =
                        instrument.room(midi, std::size_t(kCalibrationFrames) * kFrame);
                    for (auto& background : backgrounds)
                        for (std::size_t i = 0; i < room.size(); ++i)
                            background.audio[i] += room[i];
                }
                for (const auto& background : backgrounds) {
                    // Detuned notes are judged clean; noise and hum on the note as it is.
                    if (cents != 0.0 && background.name != "clean")
                        continue;
                    const std::string condition =
                        cents == 0.0 ? background.name : (cents > 0 ? "+20 cents" : "-20 cents");
                    std::string readings;
                    const Tally t = judge(note, midi, background, instrument.lowest,
                                          instrument.highest, cents, &readings);
                    perCondition[condition].add(t);
                    perRegister[midi / 12].add(t);
                    const bool tenDb = condition.find("10 dB") != std::string::npos;
                    const bool twentyDb = condition.find("20 dB") != std::string::npos;
                    for (const Band band : {AllNotes, midi > kE6 ? AboveE6 : UpToE6}) {
                        Conditions& c = summary.bands[band];
                        (tenDb ? c.tenDb : twentyDb ? c.twentyDb : c.clean).add(t);
                    }
                    if (!source.control || listControls)
                        worst.push_back({source.name + ", " + instrument.name + " " +
                                             music::noteName(midi, 0) + ", " + condition,
                                         t.wrong(), t.none, readings});
                }
            }
        }
        Tally total;
        for (const auto& [condition, t] : perCondition) {
            printRow(instrument.name + ", " + condition, t);
            total.add(t);
        }
        for (const auto& [octave, t] : perRegister)
            printRow(instrument.name + ", " + registerOf(octave * 12), t);
        printRow(instrument.name + ", all", total);
    }
    return summary;
}

} // namespace

int main(int argc, char* argv[])
{
    std::filesystem::path writeDir;
    int step = 1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write" && i + 1 < argc) {
            writeDir = argv[++i];
        } else if (arg == "--quick") {
            step = 3;
        } else if (arg == "--source" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: detector_corpus [--write DIR] [--quick] [--source NAME]\n");
            return 2;
        }
    }
    if (!writeDir.empty())
        std::filesystem::create_directories(writeDir);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const std::size_t twoSeconds = 2 * kRate;
    const std::size_t caseSamples = std::size_t(kHeldSeconds * kRate) + kOnsetOffset + kFrame;

    std::printf("Synthetic tones (2 s, lowest note E1)\n");
    printHeader();
    struct Synthetic
    {
        std::string name;
        std::vector<float> audio;
        int midi;
        double cents = 0.0;
    };
    const std::vector<Synthetic> synthetic = {
        {"A2 with harmonics", testaudio::tone(110.0, 0.2f, twoSeconds), 45},
        {"A4 with harmonics", testaudio::tone(440.0, 0.2f, twoSeconds), 69},
        {"pure sine A3", testaudio::tone(220.0, 0.2f, twoSeconds, {1.0f}), 57},
        {"pure sine E2", testaudio::tone(82.41, 0.2f, twoSeconds, {1.0f}), 40},
        {"pure sine C6", testaudio::tone(1046.5, 0.2f, twoSeconds, {1.0f}), 84},
        {"weak fundamental G2 (15%)",
         testaudio::tone(98.0, 0.2f, twoSeconds, {0.15f, 1.0f, 0.7f, 0.5f, 0.3f}), 43},
        {"missing fundamental G2",
         testaudio::tone(98.0, 0.2f, twoSeconds, {0.0f, 1.0f, 0.7f, 0.5f, 0.3f}), 43},
        {"strong 2nd and 3rd harmonics E2",
         testaudio::tone(82.41, 0.2f, twoSeconds, {0.3f, 1.0f, 0.8f, 0.3f, 0.2f}), 40},
        {"E5 +20 cents",
         testaudio::tone(music::midiToFrequency(76) * std::pow(2.0, 0.2 / 12), 0.2f, twoSeconds),
         76, 20},
        {"E5 -20 cents",
         testaudio::tone(music::midiToFrequency(76) * std::pow(2.0, -0.2 / 12), 0.2f, twoSeconds),
         76, -20},
    };
    Tally syntheticTotal;
    std::uint32_t seed = 11;
    for (const auto& s : synthetic) {
        const float level = testaudio::loudestFrameRms(s.audio);
        for (const auto& background :
             backgroundsFor(level, caseSamples + twoSeconds, seed++, true)) {
            const Tally t = judge(s.audio, s.midi, background, 28, kWidestHighest, s.cents);
            syntheticTotal.add(t);
            printRow(s.name + ", " + background.name, t);
        }
    }
    printRow("all synthetic", syntheticTotal);

    std::printf("\nBackground alone (calibrated on it, then 3 s of it)\n");
    Tally backgroundTotal;
    for (const float level : {0.003f, 0.03f}) {
        for (const auto& background : backgroundsFor(level, 3 * kRate, seed++, false)) {
            const Tally t = judge({}, -1, background, 28, kWidestHighest);
            backgroundTotal.add(t);
            printBackgroundRow(background.name + " (at " +
                                   std::to_string(int(std::lround(20 * std::log10(level)))) +
                                   " dBFS)",
                               t);
        }
    }

    std::vector<std::string> skipped;
    const auto sources = corpus::availableSources(skipped);
    std::vector<SourceSummary> summaries;
    std::vector<NoteResult> results;
    for (const auto& source : sources) {
        if (!only.empty() && source.name.find(only) == std::string::npos)
            continue;
        summaries.push_back(judgeSource(source, step, seed, writeDir, !only.empty(), results));
    }
    for (const auto& line : skipped)
        std::printf("\n(skipped: %s)\n", line.c_str());

    for (int band = AllNotes; band < kBands; ++band) {
        std::printf("\nSummary per source, %s: sounding frames, wrong %% (target at most 0.5 clean "
                    "and at 20 dB, 2 at 10 dB) and with a note %% (target at least 98)\n",
                    kBandNames[band]);
        std::printf("%-32s %8s %8s %8s %8s %8s %8s\n", "source", "clean", "", "20 dB", "", "10 dB",
                    "");
        std::printf("%-32s %8s %8s %8s %8s %8s %8s\n", "", "wrong%", "note%", "wrong%", "note%",
                    "wrong%", "note%");
        for (const auto& s : summaries) {
            const Conditions& c = s.bands[band];
            if (c.clean.frames == 0)
                continue;
            auto cell = [](const Tally& t, double limit, bool checkNote) {
                const double wrong = percent(t.wrong(), t.frames);
                const double note = percent(t.right + t.wrong(), t.frames);
                std::printf(" %7.2f%s %7.2f%s", wrong, wrong <= limit ? " " : "!", note,
                            !checkNote || note >= 98.0 ? " " : "!");
            };
            std::printf("%-32s", (s.name + (s.control ? " *" : "")).c_str());
            cell(c.clean, 0.5, true);
            cell(c.twentyDb, 0.5, true);
            cell(c.tenDb, 2.0, false);
            std::printf("\n");
        }
    }
    std::printf("(* a control: shares recordings with the program's bank. ! misses its target.)\n");

    // The ten notes named worst, outside the controls unless the sources were named, with what
    // each frame read.
    std::sort(results.begin(), results.end(), [](const NoteResult& a, const NoteResult& b) {
        return std::pair(a.wrong, a.none) > std::pair(b.wrong, b.none);
    });
    std::printf("\nTen worst notes%s (wrong frames, frames with no note; each sounding frame's "
                "reading)\n",
                only.empty() ? " outside the controls" : "");
    for (std::size_t i = 0; i < results.size() && i < 10; ++i) {
        const auto& r = results[i];
        if (r.wrong == 0 && r.none == 0)
            break;
        std::printf("%-60s %3ld %3ld %s\n", r.label.c_str(), r.wrong, r.none, r.readings.c_str());
    }
    printBackgroundRow("\nbackground alone, all", backgroundTotal);
    return 0;
}
