#include "phrasemaking.h"

#include <algorithm>
#include <cmath>

namespace phrases {

namespace {

constexpr double kFadeSeconds = 0.015; // a note cut for the next one, or damped for a rest
constexpr double kLeastDropDb = 6.0, kMostDropDb = 30.0; // a tail's fall at the next onset
constexpr double kShortestDieSeconds = 0.1, kLongestDieSeconds = 0.6; // and its time constant

// Fades the last kFadeSeconds of the first `length` samples out and drops the rest.
void cut(std::vector<float>& sound, std::size_t length)
{
    sound.resize(std::min(sound.size(), length));
    const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
    for (std::size_t j = sound.size() > fade ? sound.size() - fade : 0; j < sound.size(); ++j)
        sound[j] *= float(sound.size() - j) / float(fade);
}

// From `length` on, the sound falls `dropDb` within the fade and then dies with `dieSeconds`.
void ringOn(std::vector<float>& sound, std::size_t length, double dropDb, double dieSeconds)
{
    const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
    const double floor = std::pow(10.0, -dropDb / 20.0);
    for (std::size_t j = length; j < sound.size(); ++j) {
        const double since = double(j - length);
        const double drop =
            since < double(fade) ? 1.0 - (1.0 - floor) * since / double(fade) : floor;
        sound[j] *= static_cast<float>(drop * std::exp(-since / (dieSeconds * kRate)));
    }
}

} // namespace

const char* nameOf(Playing playing)
{
    switch (playing) {
    case Playing::Cut:
        return "cut";
    case Playing::Ringing:
        return "ringing";
    case Playing::Pedal:
        return "pedal";
    }
    return "?";
}

const char* nameOf(Context context)
{
    switch (context) {
    case Context::AfterSilence:
        return "after silence";
    case Context::LegatoChange:
        return "legato change";
    case Context::StruckAgain:
        return "struck again";
    }
    return "?";
}

Phrase makePhrase(const corpus::SourceInstrument& instrument, std::mt19937& random, Playing playing)
{
    std::uniform_int_distribution<int> count(5, 10);
    std::uniform_int_distribution<int> lengthMs(120, 900);
    std::uniform_int_distribution<int> step(-12, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int lowest = instrument.lowest, highest = instrument.highest;
    int midi = std::uniform_int_distribution<int>(lowest, highest)(random);
    Phrase phrase;
    std::size_t at = kRate / 4; // a quarter second of room first
    bool afterRest = true;
    int previous = -1;
    const int n = count(random);
    // How the tails ring is drawn apart, from the phrase's first note and length, so the
    // generator gives the same notes however they are played.
    std::mt19937 tails(static_cast<std::uint32_t>(midi * 7919 + n));
    std::uniform_real_distribution<double> dropDb(kLeastDropDb, kMostDropDb);
    std::uniform_real_distribution<double> dieSeconds(kShortestDieSeconds, kLongestDieSeconds);
    for (int i = 0; i < n; ++i) {
        const auto length = static_cast<std::size_t>(lengthMs(random)) * kRate / 1000;
        const bool rest = unit(random) < 0.25;
        const bool damped = rest || i == n - 1;
        auto sound = instrument.render(midi, 0.0);
        const double drop = dropDb(tails), die = dieSeconds(tails);
        if (playing == Playing::Cut || damped)
            cut(sound, length);
        else if (playing == Playing::Ringing)
            ringOn(sound, length, drop, die);
        if (phrase.audio.size() < at + sound.size())
            phrase.audio.resize(at + sound.size(), 0.0f);
        for (std::size_t j = 0; j < sound.size(); ++j)
            phrase.audio[at + j] += sound[j];
        const Context context = afterRest          ? Context::AfterSilence
                                : midi == previous ? Context::StruckAgain
                                                   : Context::LegatoChange;
        phrase.notes.push_back({midi, at, at + length, context});
        if (damped && playing != Playing::Cut) {
            // What still rings from before is damped with this note.
            const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
            const std::size_t from = at + length - std::min(length, fade);
            for (std::size_t j = from; j < phrase.audio.size(); ++j)
                phrase.audio[j] *= j < from + fade ? float(from + fade - j) / float(fade) : 0.0f;
        }
        at += length + (rest ? static_cast<std::size_t>(kRate / 5) : 0);
        afterRest = rest;
        previous = midi;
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

std::string familyOf(const std::string& sourceName)
{
    if (sourceName.rfind("synthetic", 0) == 0)
        return "synthetic";
    if (sourceName.find("Salamander") != std::string::npos)
        return "Salamander";
    if (sourceName.find("OPL3") != std::string::npos)
        return "OPL3";
    if (sourceName.rfind("STK", 0) == 0)
        return "STK";
    return "bank";
}

} // namespace phrases
