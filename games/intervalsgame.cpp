/*
 * Asks for two notes of the scale an interval apart, the first given and the second to be found by
 * ear or by name. Candidate pairs are collected from the scope, grouped by signed size, and drawn
 * in two steps: first a size, then a pair of that size. The last pair is remembered to avoid
 * asking it twice running. Once the base class marks the question answered, the prompt names the
 * interval and both notes are shown.
 */
#include "games/intervalsgame.h"

#include "music/note.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace {

using music::kOctave;

// Entry 0 is one semitone, so a size of 7 reads entry 6, the perfect 5th.
constexpr std::array<const char*, kOctave> kIntervalNames = {
    "minor 2nd",   "major 2nd", "minor 3rd", "major 3rd", "perfect 4th", "tritone",
    "perfect 5th", "minor 6th", "major 6th", "minor 7th", "major 7th",   "octave",
};

std::string withArticle(long semitones)
{
    const std::string name = IntervalsGame::intervalName(semitones);
    return (name == "octave" ? "an " : "a ") + name;
}

std::vector<IntervalPair> pairsBetween(const QuestionScope& scope, bool up, bool down, int low,
                                       int high)
{
    const auto notes = music::scaleNotesInRange(scope.scale, scope.keySignature, low, high);
    std::vector<IntervalPair> pairs;
    for (const auto c : notes) {
        // The starting note must lie in the scope even when low and high reach beyond it; the
        // second note may use the wider range.
        if (c < scope.lowMidi || c > scope.highMidi)
            continue;
        for (const auto d : notes) {
            const auto size = d - c;
            // Size is signed, positive upwards, and 0 is left out, so a note is not paired with
            // itself. From 60, a 67 gives 7 and a 55 gives -5.
            if ((up && size >= 1 && size <= kOctave) || (down && size <= -1 && size >= -kOctave))
                pairs.emplace_back(c, d);
        }
    }
    return pairs;
}

} // namespace

IntervalsGame::IntervalsGame() : generator(std::random_device{}()) {}

std::string IntervalsGame::intervalName(long semitones)
{
    if (semitones < 1 || semitones > kOctave)
        return {};
    return kIntervalNames[static_cast<std::size_t>(semitones - 1)];
}

std::vector<IntervalPair> IntervalsGame::intervalsInScope(const QuestionScope& scope,
                                                          IntervalDirection direction)
{
    const bool up = direction != IntervalDirection::Down;
    const bool down = direction != IntervalDirection::Up;
    auto pairs = pairsBetween(scope, up, down, scope.lowMidi, scope.highMidi);
    // A range too narrow to hold an interval is widened by an octave, only on the sides the
    // direction needs. With just 60 in scope and Up, the second note may come from 61 to 72.
    if (pairs.empty())
        pairs = pairsBetween(scope, up, down, down ? scope.lowMidi - kOctave : scope.lowMidi,
                             up ? scope.highMidi + kOctave : scope.highMidi);
    return pairs;
}

Question IntervalsGame::makeQuestion(const QuestionScope& scope)
{
    auto pairs = intervalsInScope(scope, direction);
    // The last pair is removed only when another remains, so a scope with a single pair repeats it
    // instead of failing.
    if (pairs.size() > 1 && lastPair)
        std::erase(pairs, *lastPair);
    if (pairs.empty())
        throw std::runtime_error("No notes in range for this scale/key");

    // Every interval size is equally likely, however many pairs of it the scale holds.
    std::map<std::int64_t, std::vector<IntervalPair>> bySize;
    // The signed key keeps directions apart: 60 to 64 goes under 4, and 64 to 60 under -4.
    for (const auto& pair : pairs)
        bySize[pair.second - pair.first].push_back(pair);
    std::uniform_int_distribution<std::size_t> pickGroup(0, bySize.size() - 1);
    std::vector<int> sizes;
    // The map iterates in key order, so position i in sizes is also group i. The index picked from
    // sizes can therefore be used to step through the map below.
    for (const auto& [size, group] : bySize)
        sizes.push_back(static_cast<int>(size));
    const std::size_t chosenGroup =
        drawsWeakSpots ? spots.pick(sizes, generator) : pickGroup(generator);
    const auto& group = std::next(bySize.begin(), static_cast<std::ptrdiff_t>(chosenGroup))->second;
    std::uniform_int_distribution<std::size_t> pickPair(0, group.size() - 1);
    // Weak spots influence the size alone; within the chosen group the pairs are equally likely.
    const IntervalPair chosen = group[pickPair(generator)];
    lastPair = chosen;

    Question question;
    question.notes = {music::noteFromMidi(static_cast<long>(chosen.first), scope.keySignature),
                      music::noteFromMidi(static_cast<long>(chosen.second), scope.keySignature)};
    question.playNotes = heard;
    return question;
}

std::uint64_t IntervalsGame::visibleNoteCount() const
{
    if (!question())
        return 0;
    // Until the answer is complete the staff shows the starting note and holds back the second,
    // which would give the interval away.
    return isAnswered() ? Game::visibleNoteCount() : 1;
}

std::string IntervalsGame::prompt() const
{
    const auto& q = question();
    if (!q || q->notes.size() < 2)
        return Game::prompt();
    const music::Note& first = q->notes[0];
    const music::Note& second = q->notes[1];
    const bool upwards = second.midi > first.midi;
    // The name table takes sizes from 1 to 12, so the direction is kept separately in upwards and
    // the sign dropped.
    const long size = std::labs(static_cast<long>(second.midi - first.midi));
    if (isAnswered())
        return fmt::format("{} {} to {} is {}", noteName(first), upwards ? "up" : "down",
                           noteName(second), withArticle(size));
    if (heard)
        return fmt::format("Play the interval you hear, starting on {}", describeNote(first));
    return fmt::format("Play {} {} {}", withArticle(size), upwards ? "above" : "below",
                       describeNote(first));
}

std::optional<int> IntervalsGame::weakSpotItem() const
{
    return weakspots::itemOf(GameMode::Intervals, askedMidi());
}

void IntervalsGame::setOptions(const GameOptions& options)
{
    drawsWeakSpots = options.intervalsWeakSpots;
    heard = options.intervalsHeard;
    // Any value other than 1 or 2 is read as Up.
    direction = options.intervalDirection == 1   ? IntervalDirection::Down
                : options.intervalDirection == 2 ? IntervalDirection::UpOrDown
                                                 : IntervalDirection::Up;
}
