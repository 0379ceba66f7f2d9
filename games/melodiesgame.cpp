/*
 * Builds a question from a whole tune. chooseMelody settles on the wanted tune or a random one,
 * using place to see which tunes fit the range; makeQuestion then calls place again for the shift
 * and adds it to each note.
 */
#include "games/melodiesgame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

MelodiesGame::MelodiesGame(std::vector<Melody> library)
    : melodies(std::move(library)), generator(std::random_device{}())
{
}

void MelodiesGame::setOptions(const GameOptions& options)
{
    wantedTune = options.melodyTune;
}

std::pair<int, bool> MelodiesGame::place(const abc::Tune& tune, int low, int high)
{
    // An empty tune has no lowest or highest note to dereference below, and it counts as not
    // fitting.
    if (tune.notes.empty())
        return {0, false};
    const auto [lo, hi] = std::minmax_element(tune.notes.begin(), tune.notes.end());
    std::tuple<int, int, int> best{0, 0, 0};
    int bestShift = 0;
    bool first = true;
    for (int i = -10; i <= 10; ++i) {
        const int m = 12 * i;
        const int outside = std::max(0, low - (*lo + m)) + std::max(0, (*hi + m) - high);
        const int offCentre = std::abs((*lo + m) + (*hi + m) - low - high);
        // Tuples compare left to right: least overhang first, then best centred, then the smallest
        // move. For a tune spanning 60 to 72 in a range of 40 to 64, no shift overhangs by 8, -12
        // overhangs by 0 and is 4 off centre, and -24 overhangs by 4, so -12 wins.
        const std::tuple<int, int, int> score{outside, offCentre, std::abs(m)};
        if (first || score < best) {
            best = score;
            bestShift = m;
            first = false;
        }
    }
    return {bestShift, std::get<0>(best) == 0};
}

const Melody& MelodiesGame::chooseMelody(const QuestionScope& scope)
{
    if (melodies.empty())
        throw std::runtime_error("No melodies to choose from");
    // A wanted tune is used even when it does not fit the range. An id that is not in the library
    // falls through to the random draw.
    if (!wantedTune.empty()) {
        const auto wanted = std::find_if(melodies.begin(), melodies.end(),
                                         [&](const Melody& m) { return m.id == wantedTune; });
        if (wanted != melodies.end())
            return *wanted;
    }
    std::vector<const Melody*> candidates;
    for (const Melody& m : melodies)
        if (place(m.tune, scope.lowMidi, scope.highMidi).second)
            candidates.push_back(&m);
    // When no tune fits, all of them compete, and the prompt then warns about the range.
    if (candidates.empty())
        for (const Melody& m : melodies)
            candidates.push_back(&m);
    // A lone candidate is kept even if it was just played, since removing it would leave nothing
    // to draw.
    if (candidates.size() >= 2)
        std::erase_if(candidates, [this](const Melody* m) { return m->id == lastTuneId; });
    return *candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() -
                                                                         1)(generator)];
}

Question MelodiesGame::makeQuestion(const QuestionScope& scope)
{
    const Melody& melody = chooseMelody(scope);
    lastTuneId = melody.id;
    const auto [shift, fits] = place(melody.tune, scope.lowMidi, scope.highMidi);
    const int fifths = melody.tune.key.fifths;
    Question q;
    for (const int note : melody.tune.notes)
        q.notes.push_back(music::noteFromMidi(note + shift, fifths));
    q.keySignature = fifths;
    q.prompt = fmt::format("Play {} (in {})", melody.tune.title, tuneKeyName(melody.tune));
    if (!fits)
        q.prompt += ", which goes outside the instrument's range";
    return q;
}
