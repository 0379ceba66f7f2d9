// phrases [--source NAME] [--phrases N] [--seed N] [--verbose]
//
// Plays phrases into the listening pipeline as the microphone would hear them and prints how soon
// and how well their notes are named. Each phrase has 5 to 10 notes of 120 to 900 ms within the
// instrument's range: steps and leaps up to an octave, notes struck again, legato changes and
// rests, from every source of the detector's corpus (corpussources.h; violin and voice with
// their vibrato), clean and in white noise 20 dB under the phrase. The onsets are known from
// how the phrase was put together. An event belongs to the note sounding when it was decided:
// the first of the right name is a hit, with its latency from the onset; any other of another
// name is wrong; another of the same name, or one in a rest, is extra. Per source, instrument
// and register it prints recall, wrong and extra events (as shares of the events), and the
// latency's median, 90th percentile and maximum, and the median and 90th percentile of how far
// from the note's onset the pipeline put it (onset50, onset90, ms); then the same for the
// sources that share no recording with the program's bank (the figures that count), for the
// controls that do, and for all; then the CPU time per second of audio, and the events heard on
// noise and hum alone.

#include "pipelinerun.h"
#include "music/note.h"

#include "corpussources.h"
#include "testaudio.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

bool g_verbose = false;
constexpr int kRate = 48000;
constexpr int kPoll = kRate / 100;
constexpr int kE2 = 40;
constexpr std::uint32_t kReportedSeed = 2026;
constexpr double kFadeSeconds = 0.015; // a note cut for the next one, or damped for a rest

struct PhraseNote
{
    int midi;
    std::size_t onset; // samples
    std::size_t end;   // the next onset, or the start of the rest after it
};

struct Tally
{
    long notes = 0, hits = 0, wrong = 0, extra = 0, events = 0;
    std::vector<double> latencyMs;
    std::vector<double> onsetErrorMs; // of each hit: how far its onset was put from the note's

    void add(const Tally& t)
    {
        notes += t.notes, hits += t.hits, wrong += t.wrong, extra += t.extra, events += t.events;
        latencyMs.insert(latencyMs.end(), t.latencyMs.begin(), t.latencyMs.end());
        onsetErrorMs.insert(onsetErrorMs.end(), t.onsetErrorMs.begin(), t.onsetErrorMs.end());
    }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * double(values.size())) - 1.0);
    return values[std::min(index, values.size() - 1)];
}

double share(long part, long whole)
{
    return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
}

void printHeader()
{
    std::printf("%-40s %6s %8s %7s %7s %7s %7s %7s %7s %7s\n", "case", "notes", "recall%", "wrong%",
                "extra%", "median", "p90", "max", "onset50", "onset90");
}

void printRow(const std::string& label, const Tally& t)
{
    std::vector<double> onsetError;
    for (const double ms : t.onsetErrorMs)
        onsetError.push_back(std::abs(ms));
    std::printf("%-40s %6ld %8.2f %7.2f %7.2f %7.0f %7.0f %7.0f %7.1f %7.1f\n", label.c_str(),
                t.notes, share(t.hits, t.notes), share(t.wrong, t.events), share(t.extra, t.events),
                percentile(t.latencyMs, 0.5), percentile(t.latencyMs, 0.9),
                percentile(t.latencyMs, 1.0), percentile(onsetError, 0.5),
                percentile(onsetError, 0.9));
}

// A phrase within [lowest, highest]: its notes and its audio.
struct Phrase
{
    std::vector<PhraseNote> notes;
    std::vector<float> audio;
};

Phrase makePhrase(const corpus::SourceInstrument& instrument, std::mt19937& random)
{
    std::uniform_int_distribution<int> count(5, 10);
    std::uniform_int_distribution<int> lengthMs(120, 900);
    std::uniform_int_distribution<int> step(-12, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int lowest = instrument.lowest, highest = instrument.highest;
    int midi = std::uniform_int_distribution<int>(lowest, highest)(random);
    Phrase phrase;
    std::size_t at = kRate / 4; // a quarter second of room first
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
        const auto length = static_cast<std::size_t>(lengthMs(random)) * kRate / 1000;
        const bool rest = unit(random) < 0.25;
        auto sound = instrument.render(midi, 0.0);
        sound.resize(std::min(sound.size(), length));
        const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
        for (std::size_t j = sound.size() > fade ? sound.size() - fade : 0; j < sound.size(); ++j)
            sound[j] *= float(sound.size() - j) / float(fade);
        if (phrase.audio.size() < at + sound.size())
            phrase.audio.resize(at + sound.size(), 0.0f);
        for (std::size_t j = 0; j < sound.size(); ++j)
            phrase.audio[at + j] += sound[j];
        phrase.notes.push_back({midi, at, at + length});
        at += length + (rest ? static_cast<std::size_t>(kRate / 5) : 0);
        // The next note: struck again, a step or a leap, kept in range.
        if (unit(random) >= 0.2) {
            int next = midi;
            while (next == midi)
                next = std::clamp(midi + step(random), lowest, highest);
            midi = next;
        }
    }
    phrase.audio.resize(at + kRate / 4, 0.0f);
    return phrase;
}

// Scores the events of one phrase into tallies by register (octave) and by height (from E2
// up, or below).
void score(const Phrase& phrase, const std::vector<DecidedNote>& events,
           std::map<int, Tally>& byRegister, std::map<bool, Tally>& byHeight)
{
    if (g_verbose) {
        std::printf("  notes:");
        for (const auto& note : phrase.notes)
            std::printf(" %s@%zu", music::noteName(note.midi, 0).c_str(), note.onset);
        std::printf("\n  events:");
        for (const auto& event : events)
            std::printf(" %s@%lld", music::noteName(static_cast<int>(event.midi), 0).c_str(),
                        static_cast<long long>(event.sample));
        std::printf("\n");
    }
    std::vector<bool> hit(phrase.notes.size(), false);
    for (const auto& note : phrase.notes) {
        ++byRegister[note.midi / 12].notes;
        ++byHeight[note.midi >= kE2].notes;
    }
    for (const auto& event : events) {
        const auto sample = static_cast<std::size_t>(std::max<std::int64_t>(0, event.sample));
        const auto owner =
            std::find_if(phrase.notes.begin(), phrase.notes.end(),
                         [&](const PhraseNote& n) { return sample >= n.onset && sample < n.end; });
        const int midi = static_cast<int>(event.midi);
        const int heardAs = owner != phrase.notes.end() ? owner->midi : midi;
        for (Tally* t : {&byRegister[heardAs / 12], &byHeight[heardAs >= kE2]}) {
            ++t->events;
            if (owner == phrase.notes.end()) {
                ++t->extra;
                continue;
            }
            const auto index = static_cast<std::size_t>(owner - phrase.notes.begin());
            if (midi != owner->midi)
                ++t->wrong;
            else if (hit[index])
                ++t->extra;
            else
                t->hits += 1,
                    t->latencyMs.push_back(1000.0 * double(sample - owner->onset) / kRate),
                    t->onsetErrorMs.push_back(
                        1000.0 * double(event.onset - std::int64_t(owner->onset)) / kRate);
        }
        if (owner != phrase.notes.end() && midi == owner->midi)
            hit[static_cast<std::size_t>(owner - phrase.notes.begin())] = true;
    }
}

std::string registerName(int octave)
{
    return "C" + std::to_string(octave - 1) + "-B" + std::to_string(octave - 1);
}

} // namespace

int main(int argc, char* argv[])
{
    std::string only;
    int phrasesPerCase = 3;
    // The phrases the figures are given on; the listening rules were tuned on others.
    std::uint32_t phraseSeed = kReportedSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            phraseSeed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--phrases" && i + 1 < argc) {
            phrasesPerCase = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: phrases [--source NAME] [--phrases N] [--seed N] [--verbose]\n");
            return 2;
        }
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    std::vector<std::string> skipped;
    const auto sources = corpus::availableSources(skipped);
    std::mt19937 random(phraseSeed);
    double cpuSeconds = 0.0, audioSeconds = 0.0;
    // By whether the source shares recordings with the program's bank (a control) or not.
    std::map<bool, Tally> aboveE2, belowE2, everything;
    std::uint32_t seed = 1;
    for (const auto& source : sources) {
        if (!only.empty() && source.name.find(only) == std::string::npos)
            continue;
        std::printf("\n%s%s\n", source.name.c_str(), source.control ? " (control)" : "");
        printHeader();
        for (const auto& instrument : source.instruments) {
            for (const bool noisy : {false, true}) {
                std::map<int, Tally> byRegister;
                std::map<bool, Tally> byHeight;
                for (int p = 0; p < phrasesPerCase; ++p) {
                    const Phrase phrase = makePhrase(instrument, random);
                    auto room = testaudio::noise(0.0003f, phrase.audio.size() + kRate, seed++);
                    std::vector<float> background(room.begin(), room.begin() + kRate);
                    std::vector<float> heard(phrase.audio);
                    for (std::size_t i = 0; i < heard.size(); ++i)
                        heard[i] += room[kRate + i];
                    if (noisy) {
                        const float level = testaudio::loudestFrameRms(phrase.audio) / 10.0f;
                        heard = testaudio::add(
                            std::move(heard),
                            testaudio::noise(level * std::sqrt(3.0f), heard.size(), seed++));
                    }
                    audioSeconds += double(heard.size()) / kRate;
                    score(phrase,
                          listenThroughPipeline(heard, background, instrument.lowest - 1,
                                                instrument.highest, &cpuSeconds),
                          byRegister, byHeight);
                }
                Tally total;
                for (const auto& [octave, t] : byRegister) {
                    printRow(instrument.name + (noisy ? ", noise 20 dB, " : ", clean, ") +
                                 registerName(octave),
                             t);
                    total.add(t);
                }
                aboveE2[source.control].add(byHeight[true]);
                belowE2[source.control].add(byHeight[false]);
                printRow(instrument.name + (noisy ? ", noise 20 dB" : ", clean"), total);
                everything[source.control].add(total);
            }
        }
    }
    for (const auto& line : skipped)
        std::printf("\n(skipped: %s)\n", line.c_str());

    for (const bool control : {false, true}) {
        if (everything[control].notes == 0)
            continue;
        std::printf(control ? "\nControls (sharing recordings with the program's bank)\n"
                            : "\nSources sharing no recording with the program's bank\n");
        printHeader();
        printRow("notes from E2 up", aboveE2[control]);
        printRow("notes below E2", belowE2[control]);
        printRow("all", everything[control]);
    }
    Tally above = aboveE2[false], below = belowE2[false], all = everything[false];
    above.add(aboveE2[true]), below.add(belowE2[true]), all.add(everything[true]);
    std::printf("\nAll sources\n");
    printHeader();
    printRow("notes from E2 up", above);
    printRow("notes below E2", below);
    printRow("all", all);
    std::printf("CPU time %.2f ms per second of audio (%.2f%% of one core)\n",
                1000.0 * cpuSeconds / std::max(audioSeconds, 1e-9),
                100.0 * cpuSeconds / std::max(audioSeconds, 1e-9));

    // Noise and hum alone, the floor calibrated on them: nothing may be named.
    long falseEvents = 0;
    for (const float level : {0.003f, 0.03f}) {
        const auto noise = testaudio::noise(level * std::sqrt(3.0f), 4 * kRate, seed++);
        const auto hum = testaudio::tone(50.0, level, 4 * kRate, {1.0f, 0.5f, 0.3f, 0.2f});
        for (const auto* background : {&noise, &hum}) {
            const std::vector<float> rest(background->begin() + kRate, background->end());
            falseEvents += static_cast<long>(
                listenThroughPipeline(rest, *background, 27, 108, &cpuSeconds).size());
        }
    }
    std::printf("Events on noise and hum alone: %ld\n", falseEvents);
    return 0;
}
