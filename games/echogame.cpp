/*
 * Builds phrases of random scale notes for the player to play back, each question drawing on the
 * phrase left by the one before. makeQuestion lengthens that phrase by one note when the previous
 * question was answered, and otherwise starts a new one. nextNoteChoices limits each added note to
 * those near the last, and the base class judges the playing.
 */
#include "games/echogame.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kFifth = 7;

} // namespace

EchoGame::EchoGame() : generator(std::random_device{}()) {}

void EchoGame::setOptions(const GameOptions& o)
{
    startLength = std::clamp(o.echoStartLength, 2, 8);
    inTime = o.inTime;
}

std::vector<std::int64_t> EchoGame::nextNoteChoices(const QuestionScope& scope,
                                                    std::optional<std::int64_t> previous)
{
    auto notes =
        music::scaleNotesInRange(scope.scale, scope.keySignature, scope.lowMidi, scope.highMidi);
    if (!previous || notes.size() < 2)
        return notes;
    // With at least two notes in scope, a phrase does not repeat a note at once. For the scale C
    // major over 60..72 and a previous note of 60, the choices left are 62, 64, 65 and 67.
    std::erase(notes, *previous);
    std::vector<std::int64_t> near;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(near),
                 [&](std::int64_t n) { return std::llabs(n - *previous) <= kFifth; });
    // A sparse scope may have nothing within the fifth; a wider leap is then allowed, so the
    // phrase can still grow.
    return near.empty() ? notes : near;
}

Question EchoGame::makeQuestion(const QuestionScope& scope)
{
    const auto inScope =
        music::scaleNotesInRange(scope.scale, scope.keySignature, scope.lowMidi, scope.highMidi);
    // The scope can change between questions, so a phrase with a note outside the new one is
    // dropped. An empty phrase passes this test too, which is why emptiness is tested separately
    // below.
    const bool stillFits = std::all_of(phrase.begin(), phrase.end(), [&](std::int64_t n) {
        return std::find(inScope.begin(), inScope.end(), n) != inScope.end();
    });
    std::size_t target = static_cast<std::size_t>(startLength);
    if (wasPreviousAnswered() && !phrase.empty() && stillFits)
        target = phrase.size() + 1;
    else
        phrase.clear();
    while (phrase.size() < target) {
        const auto choices = nextNoteChoices(
            scope, phrase.empty() ? std::nullopt : std::optional<std::int64_t>(phrase.back()));
        if (choices.empty()) {
            phrase.clear();
            throw std::runtime_error("No notes in range for this scale/key");
        }
        phrase.push_back(
            choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(generator)]);
    }
    Question q;
    for (const auto midi : phrase)
        q.notes.push_back(music::noteFromMidi(static_cast<long>(midi), scope.keySignature));
    q.playNotes = true;
    q.noteMs = kNoteMs;
    if (inTime) {
        // Heard one a beat, so echoed one a beat: quarters in 4/4 at the phrase's own pace.
        QuestionRhythm quarters;
        for (std::size_t i = 0; i < phrase.size(); ++i)
            quarters.times.emplace_back(0.25 * double(i), 0.25);
        quarters.meter = music::TimeSignature{4, 4};
        // 60000 / 600 gives 100 beats a minute, the pace at which q.noteMs spaces the notes.
        quarters.tempo = 60000.0 / kNoteMs;
        q.rhythm = std::move(quarters);
    }
    return q;
}

std::uint64_t EchoGame::visibleNoteCount() const
{
    // Only the notes already played back are shown while the question is open, so a wrong note,
    // which puts the position back to 0, hides them all again.
    return question() && !isAnswered() ? position() : Game::visibleNoteCount();
}

std::string EchoGame::prompt() const
{
    const auto& q = question();
    if (!q)
        return Game::prompt();
    const std::size_t n = q->notes.size();
    if (isAnswered())
        return fmt::format("All {} notes played back", n);
    if (wrongCount() == 0)
        return fmt::format("Play back the {} notes you hear", n);
    return fmt::format("Listen again, and play the {} notes from the start", n);
}
