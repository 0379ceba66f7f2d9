/*
 * Picks a tune from the library, moves it by whole octaves to suit the scope's range and makes a
 * question with the tune's own key and rhythm. place does the fitting, both to find tunes that fit
 * and to move the one chosen. lastTuneId links successive questions, so a random draw avoids the
 * tune just asked.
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
    // minmax_element on an empty list gives end iterators, which must not be dereferenced below.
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
        // Scores compare left to right: fewest semitones outside the range, then best centred,
        // then smallest move. A tune spanning 60..72 in a range of 40..64 scores 8 outside
        // unmoved, 0 at -12 and 4 at -24, so it moves down one octave.
        const std::tuple<int, int, int> score{outside, offCentre, std::abs(m)};
        // The starting score of all zeros would beat any real one, so the first shift is taken
        // unconditionally.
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
    // A tune asked for by name is used even when it does not fit; an identifier not in the library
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
    // When no tune fits, all of them compete, and the prompt then says that the range is exceeded.
    if (candidates.empty())
        for (const Melody& m : melodies)
            candidates.push_back(&m);
    // A lone candidate stays even if it was just played, since the draw needs a list that is not
    // empty.
    if (candidates.size() >= 2)
        std::erase_if(candidates, [this](const Melody* m) { return m->id == lastTuneId; });
    return *candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() -
                                                                         1)(generator)];
}

namespace {

// "an octave", "two octaves".
std::string octavesText(int count)
{
    static constexpr const char* kWords[] = {"no", "an", "two", "three", "four", "five"};
    if (count == 1)
        return "an octave";
    // The first two words only keep the index equal to the count; from six upwards the number is
    // written in digits.
    if (count < static_cast<int>(std::size(kWords)))
        return fmt::format("{} octaves", kWords[count]);
    return fmt::format("{} octaves", count);
}

} // namespace

Question MelodiesGame::makeQuestion(const QuestionScope& scope)
{
    const Melody& melody = chooseMelody(scope);
    lastTuneId = melody.id;
    const auto [shift, fits] = place(melody.tune, scope.lowMidi, scope.highMidi);
    // Notes are spelled in the tune's key, not the scope's; whole-octave moves leave that key
    // unchanged.
    const int fifths = melody.tune.key.fifths;
    Question q;
    for (const int note : melody.tune.notes)
        q.notes.push_back(music::noteFromMidi(note + shift, fifths));
    q.keySignature = fifths;
    q.rhythm = QuestionRhythm{melody.tune.times, melody.tune.meter, melody.tune.pickup,
                              melody.tune.leadingRest, melody.tune.tempo};
    q.prompt = fmt::format("Play {} (in {})", melody.tune.title, tuneKeyName(melody.tune));
    // A tune moved says so, and how far: the player may read it where it is written.
    const std::string instrument = scope.instrument.empty() ? "the instrument" : scope.instrument;
    // The shift is a multiple of 12, so this is exact: -12 gives -1, worded as "an octave lower".
    const int octaves = shift / 12;
    const std::string moved = octaves == 0 ? std::string()
                                           : fmt::format(", {} {}", octavesText(std::abs(octaves)),
                                                         octaves > 0 ? "higher" : "lower");
    if (fits)
        q.prompt += moved.empty() ? std::string() : moved + " to fit " + instrument;
    else
        q.prompt += fmt::format("{}, which {}goes outside the range of {}", moved,
                                moved.empty() ? "" : "still ", instrument);
    return q;
}
