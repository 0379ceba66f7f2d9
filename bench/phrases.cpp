// phrases [--source NAME] [--family NAME] [--playing cut|ringing|pedal] [--phrases N] [--seed N]
//         [--verbose]
//
// Plays phrases into the listening pipeline as the microphone would hear them and prints how soon
// and how well their notes are named. The phrases (phrasemaking.h) come from every source of the
// detector's corpus (corpussources.h; violin and voice with their vibrato), each played cut,
// ringing into the next note, and for a piano with the pedal, clean and in white noise 20 dB
// under the phrase; the same notes for each way of playing. The onsets are known from how the
// phrase was put together. An event belongs to the note sounding when it was decided: the first
// of the right name is a hit, with its latency from the onset; any other of another name is
// wrong; another of the same name, or one in a rest, is extra. Per source, instrument, way of
// playing and register it prints recall, wrong and extra events (as shares of the events), and
// the latency's median, 90th percentile and maximum, and the median and 90th percentile of how
// far from the note's onset the pipeline put it (onset50, onset90, ms); then, for each way of
// playing, the same for the sources that share no recording with the program's bank, for the
// controls that do, and for all; then per family and per context (after silence, a legato
// change, struck again); then the CPU time per second of audio, and the events heard on noise
// and hum alone. --family runs the sources of one family (phrasemaking.h); --verbose lists the
// ten worst phrases, each note beside the events heard while it sounded.

#include "pipelinerun.h"
#include "music/note.h"

#include "corpussources.h"
#include "phrasemaking.h"
#include "testaudio.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using phrases::Context;
using phrases::kRate;
using phrases::Phrase;
using phrases::PhraseNote;
using phrases::Playing;
constexpr int kE2 = 40;
constexpr std::uint32_t kReportedSeed = 2026;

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

// The tallies one phrase adds to: by register (octave), by height (from E2 up, or below) and
// by the context of the note an event was heard in.
struct PhraseTallies
{
    std::map<int, Tally> byRegister;
    std::map<bool, Tally> byHeight;
    std::map<Context, Tally> byContext;
};

// One phrase told for --verbose: each note beside the events decided while it sounded.
struct PhraseReport
{
    long faults = 0; // notes missed, wrong and extra events
    std::string text;
};

std::string report(const std::string& label, const Phrase& phrase,
                   const std::vector<DecidedNote>& events)
{
    std::string text = label + "\n";
    auto heard = [&](std::size_t from, std::size_t to) {
        std::string line;
        for (const auto& event : events) {
            const auto sample = static_cast<std::size_t>(std::max<std::int64_t>(0, event.sample));
            if (sample < from || sample >= to)
                continue;
            char item[64];
            std::snprintf(item, sizeof item, " %s +%.0f ms",
                          music::noteName(static_cast<int>(event.midi), 0).c_str(),
                          1000.0 * double(sample - from) / kRate);
            line += item;
        }
        return line;
    };
    for (const auto& note : phrase.notes) {
        char head[96];
        std::snprintf(head, sizeof head, "  %-4s at %6.3f s, %-13s ->",
                      music::noteName(note.midi, 0).c_str(), double(note.onset) / kRate,
                      phrases::nameOf(note.context));
        text += head + heard(note.onset, note.end) + "\n";
    }
    return text;
}

// Scores the events of one phrase; returns its faults.
long score(const Phrase& phrase, const std::vector<DecidedNote>& events, PhraseTallies& into)
{
    long faults = 0;
    std::vector<bool> hit(phrase.notes.size(), false);
    for (const auto& note : phrase.notes) {
        ++into.byRegister[note.midi / 12].notes;
        ++into.byHeight[note.midi >= kE2].notes;
        ++into.byContext[note.context].notes;
    }
    for (const auto& event : events) {
        const auto sample = static_cast<std::size_t>(std::max<std::int64_t>(0, event.sample));
        const auto owner =
            std::find_if(phrase.notes.begin(), phrase.notes.end(),
                         [&](const PhraseNote& n) { return sample >= n.onset && sample < n.end; });
        const int midi = static_cast<int>(event.midi);
        const int heardAs = owner != phrase.notes.end() ? owner->midi : midi;
        std::vector<Tally*> tallies = {&into.byRegister[heardAs / 12],
                                       &into.byHeight[heardAs >= kE2]};
        if (owner != phrase.notes.end())
            tallies.push_back(&into.byContext[owner->context]);
        const bool isHit = owner != phrase.notes.end() && midi == owner->midi &&
                           !hit[static_cast<std::size_t>(owner - phrase.notes.begin())];
        if (!isHit)
            ++faults;
        for (Tally* t : tallies) {
            ++t->events;
            if (owner == phrase.notes.end())
                ++t->extra;
            else if (midi != owner->midi)
                ++t->wrong;
            else if (!isHit)
                ++t->extra;
            else
                t->hits += 1,
                    t->latencyMs.push_back(1000.0 * double(sample - owner->onset) / kRate),
                    t->onsetErrorMs.push_back(
                        1000.0 * double(event.onset - std::int64_t(owner->onset)) / kRate);
        }
        if (isHit)
            hit[static_cast<std::size_t>(owner - phrase.notes.begin())] = true;
    }
    return faults + static_cast<long>(std::count(hit.begin(), hit.end(), false));
}

std::string registerName(int octave)
{
    return "C" + std::to_string(octave - 1) + "-B" + std::to_string(octave - 1);
}

// The tallies of one way of playing, by whether the source shares recordings with the
// program's bank (a control) or not.
struct Summary
{
    std::map<bool, Tally> aboveE2, belowE2, everything;
};

std::vector<Playing> playingsFor(const corpus::SourceInstrument& instrument)
{
    std::vector<Playing> playings = {Playing::Cut, Playing::Ringing};
    if (instrument.name == "piano")
        playings.push_back(Playing::Pedal);
    return playings;
}

std::optional<Playing> playingNamed(const std::string& name)
{
    for (const Playing p : {Playing::Cut, Playing::Ringing, Playing::Pedal})
        if (name == phrases::nameOf(p))
            return p;
    return std::nullopt;
}

int usage()
{
    std::fprintf(stderr, "usage: phrases [--source NAME] [--family NAME] [--playing "
                         "cut|ringing|pedal] [--phrases N] [--seed N] [--verbose]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string only, family;
    std::optional<Playing> onlyPlaying;
    bool verbose = false;
    int phrasesPerCase = 3;
    // The phrases the figures are given on; the listening rules were tuned on others.
    std::uint32_t phraseSeed = kReportedSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--family" && i + 1 < argc) {
            family = argv[++i];
        } else if (arg == "--playing" && i + 1 < argc) {
            onlyPlaying = playingNamed(argv[++i]);
            if (!onlyPlaying)
                return usage();
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            phraseSeed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--phrases" && i + 1 < argc) {
            phrasesPerCase = std::max(1, std::atoi(argv[++i]));
        } else {
            return usage();
        }
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    std::vector<std::string> skipped;
    const auto sources = corpus::availableSources(skipped);
    std::mt19937 random(phraseSeed);
    double cpuSeconds = 0.0, audioSeconds = 0.0;
    std::map<Playing, Summary> summaries;
    std::map<std::pair<std::string, Playing>, Tally> byFamily;
    std::map<std::pair<Context, Playing>, Tally> byContext;
    std::vector<PhraseReport> reports;
    // The cut phrases' noise comes from the seeds it always came from; the others' apart.
    std::uint32_t seed = 1, otherSeed = 1u << 20;
    for (const auto& source : sources) {
        if (!only.empty() && source.name.find(only) == std::string::npos)
            continue;
        const std::string sourceFamily = phrases::familyOf(source.name);
        if (!family.empty() && sourceFamily != family)
            continue;
        std::printf("\n%s%s\n", source.name.c_str(), source.control ? " (control)" : "");
        printHeader();
        for (const auto& instrument : source.instruments) {
            for (const bool noisy : {false, true}) {
                std::map<Playing, PhraseTallies> tallies;
                for (int p = 0; p < phrasesPerCase; ++p) {
                    const std::mt19937 start = random;
                    for (const Playing playing : playingsFor(instrument)) {
                        std::mt19937 notes = start;
                        const Phrase phrase = phrases::makePhrase(instrument, notes, playing);
                        if (playing == Playing::Cut)
                            random = notes;
                        std::uint32_t& noiseSeed = playing == Playing::Cut ? seed : otherSeed;
                        auto room =
                            testaudio::noise(0.0003f, phrase.audio.size() + kRate, noiseSeed++);
                        std::vector<float> background(room.begin(), room.begin() + kRate);
                        std::vector<float> heard(phrase.audio);
                        for (std::size_t i = 0; i < heard.size(); ++i)
                            heard[i] += room[kRate + i];
                        if (noisy) {
                            const float level = testaudio::loudestFrameRms(phrase.audio) / 10.0f;
                            heard = testaudio::add(std::move(heard),
                                                   testaudio::noise(level * std::sqrt(3.0f),
                                                                    heard.size(), noiseSeed++));
                        }
                        if (onlyPlaying && playing != *onlyPlaying)
                            continue;
                        audioSeconds += double(heard.size()) / kRate;
                        const auto events =
                            listenThroughPipeline(heard, background, instrument.lowest - 1,
                                                  instrument.highest, &cpuSeconds);
                        const long faults = score(phrase, events, tallies[playing]);
                        if (verbose && faults > 0)
                            reports.push_back(
                                {faults, report(source.name + ", " + instrument.name + ", " +
                                                    phrases::nameOf(playing) +
                                                    (noisy ? ", noise 20 dB" : ", clean"),
                                                phrase, events)});
                    }
                }
                for (auto& [playing, t] : tallies) {
                    // The cut phrases keep the labels they had before the other ways of playing.
                    const std::string way =
                        instrument.name +
                        (playing == Playing::Cut ? std::string()
                                                 : std::string(", ") + phrases::nameOf(playing)) +
                        (noisy ? ", noise 20 dB" : ", clean");
                    Tally total;
                    for (const auto& [octave, tally] : t.byRegister) {
                        printRow(way + ", " + registerName(octave), tally);
                        total.add(tally);
                    }
                    printRow(way, total);
                    Summary& summary = summaries[playing];
                    summary.aboveE2[source.control].add(t.byHeight[true]);
                    summary.belowE2[source.control].add(t.byHeight[false]);
                    summary.everything[source.control].add(total);
                    byFamily[{sourceFamily, playing}].add(total);
                    for (const auto& [context, tally] : t.byContext)
                        byContext[{context, playing}].add(tally);
                }
            }
        }
    }
    for (const auto& line : skipped)
        std::printf("\n(skipped: %s)\n", line.c_str());

    for (auto& [playing, summary] : summaries) {
        const std::string way = std::string(" (") + phrases::nameOf(playing) + ")";
        for (const bool control : {false, true}) {
            if (summary.everything[control].notes == 0)
                continue;
            std::printf(control ? "\nControls (sharing recordings with the program's bank)%s\n"
                                : "\nSources sharing no recording with the program's bank%s\n",
                        way.c_str());
            printHeader();
            printRow("notes from E2 up", summary.aboveE2[control]);
            printRow("notes below E2", summary.belowE2[control]);
            printRow("all", summary.everything[control]);
        }
        Tally above = summary.aboveE2[false], below = summary.belowE2[false],
              all = summary.everything[false];
        above.add(summary.aboveE2[true]), below.add(summary.belowE2[true]),
            all.add(summary.everything[true]);
        std::printf("\nAll sources%s\n", way.c_str());
        printHeader();
        printRow("notes from E2 up", above);
        printRow("notes below E2", below);
        printRow("all", all);
    }
    std::printf("\nPer family and way of playing, every source\n");
    printHeader();
    for (const auto& [key, t] : byFamily)
        printRow(key.first + ", " + phrases::nameOf(key.second), t);
    std::printf("\nPer context and way of playing, every source\n");
    printHeader();
    for (const auto& [key, t] : byContext)
        printRow(std::string(phrases::nameOf(key.first)) + ", " + phrases::nameOf(key.second), t);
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

    if (verbose) {
        std::stable_sort(reports.begin(), reports.end(),
                         [](const auto& a, const auto& b) { return a.faults > b.faults; });
        std::printf("\nThe ten worst phrases (notes missed, wrong and extra events)\n");
        for (std::size_t i = 0; i < reports.size() && i < 10; ++i)
            std::printf("\n%ld: %s", reports[i].faults, reports[i].text.c_str());
    }
    return 0;
}
