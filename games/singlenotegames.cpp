/*
 * Makes the questions built on one note: a random note on the staff, the same note heard instead,
 * and every octave of one note name. Ear training reuses the random draw and only changes what is
 * shown and said. Note hunt has its own draw over pitch classes. Each game remembers what it asked
 * lately to avoid repeats, and the visible count and prompt follow the state of the current
 * question.
 */
#include "games/singlenotegames.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <stdexcept>

// --- Random notes ---------------------------------------------------------------------------

Question RandomNotesGame::makeQuestion(const QuestionScope& scope)
{
    music::Note note;
    std::vector<int> choices;
    // The list is filled only for weak-spot practice and leaves out recent notes. It stays empty
    // when the option is off or when every scale note in range is recent.
    if (drawsWeakSpots) {
        for (const auto midi : music::scaleNotesInRange(scope.scale, scope.keySignature,
                                                        scope.lowMidi, scope.highMidi))
            if (std::find(recentMidi.begin(), recentMidi.end(), midi) == recentMidi.end())
                choices.push_back(static_cast<int>(midi));
    }
    // An empty list goes to the library's random draw, so a small range cannot leave the game
    // without a choice.
    if (!choices.empty())
        note = music::noteFromMidi(choices[spots.pick(choices, generator)], scope.keySignature);
    else
        note = music::randomNoteInScale(scope.scale, scope.keySignature, scope.lowMidi,
                                        scope.highMidi, recentMidi);
    // Newest first, so the element dropped from the back is the oldest. One note is added each
    // time, so dropping one is enough to keep the limit.
    recentMidi.insert(recentMidi.begin(), note.midi);
    if (recentMidi.size() > kRecentNotes)
        recentMidi.pop_back();
    Question question;
    question.notes = {note};
    return question;
}

void RandomNotesGame::reseed(std::uint32_t value)
{
    // The note itself comes from the music library's generator for this thread.
    music::seedRandom(value);
    // Weak-spot picks use this second generator, so both need the seed for a repeatable run.
    generator.seed(value);
}

void RandomNotesGame::setOptions(const GameOptions& options)
{
    drawsWeakSpots = options.randomNotesWeakSpots;
}

std::optional<int> RandomNotesGame::weakSpotItem() const
{
    return weakspots::itemOf(GameMode::RandomNotes, askedMidi());
}

// --- Ear training ---------------------------------------------------------------------------

Question EarTrainingGame::makeQuestion(const QuestionScope& scope)
{
    // Going through the base keeps its recent-note memory working here too.
    Question question = RandomNotesGame::makeQuestion(scope);
    question.playNotes = true;
    return question;
}

std::uint64_t EarTrainingGame::visibleNoteCount() const
{
    if (isAnswered())
        return Game::visibleNoteCount();
    // Zero or less means the note is not revealed before it is answered. With 3 it stays hidden
    // through two wrong notes and appears at the third.
    if (revealAfterWrong <= 0 || wrongCount() < revealAfterWrong)
        return 0;
    return Game::visibleNoteCount();
}

std::string EarTrainingGame::prompt() const
{
    const auto& q = question();
    // Tested before visibility, because an answered note is visible as well and would otherwise
    // get the default prompt.
    if (q && isAnswered() && !q->notes.empty())
        return fmt::format("That was {}", noteName(q->notes.front()));
    if (isQuestionVisible())
        return Game::prompt();
    return "Play the note you hear";
}

void EarTrainingGame::setOptions(const GameOptions& options)
{
    // The base's setOptions is not called, so the weak-spot option of random notes is not read for
    // this mode.
    revealAfterWrong = options.revealAfterWrong;
}

// --- Note hunt ------------------------------------------------------------------------------

NoteHuntGame::NoteHuntGame() : generator(std::random_device{}()) {}

// Prefers names found in at least two octaves, since a single note makes no hunt. C major from 60
// to 72 has only C twice, so C is the one choice; from 60 to 71 nothing repeats and all seven
// names are returned.
std::vector<int> NoteHuntGame::pitchClassChoices(const QuestionScope& scope)
{
    std::array<int, 12> counts{};
    for (const auto midi :
         music::scaleNotesInRange(scope.scale, scope.keySignature, scope.lowMidi, scope.highMidi))
        ++counts[static_cast<std::size_t>(music::pitchClassOf(static_cast<long>(midi)))];
    std::vector<int> repeated, present;
    for (int pc = 0; pc < 12; ++pc) {
        if (counts[static_cast<std::size_t>(pc)] >= 2)
            repeated.push_back(pc);
        if (counts[static_cast<std::size_t>(pc)] >= 1)
            present.push_back(pc);
    }
    return repeated.empty() ? present : repeated;
}

Question NoteHuntGame::makeQuestion(const QuestionScope& scope)
{
    std::vector<int> choices = pitchClassChoices(scope);
    if (choices.empty())
        throw std::runtime_error("No notes in range for this scale/key");
    // Pitch classes are listed once each, so this removes at most one and leaves at least one. A
    // lone choice may be asked again.
    if (choices.size() >= 2 && lastPitchClass)
        std::erase(choices, *lastPitchClass);
    // Built after the removal, because its upper bound must match the shortened list.
    std::uniform_int_distribution<std::size_t> pick(0, choices.size() - 1);
    const int pitchClass =
        choices[drawsWeakSpots ? spots.pick(choices, generator) : pick(generator)];
    lastPitchClass = pitchClass;

    Question question;
    // Collects every octave in the range: pitch class 4 between 40 and 64 gives 40, 52 and 64.
    // Both ends are included.
    for (int midi = scope.lowMidi; midi <= scope.highMidi; ++midi) {
        if (music::pitchClassOf(midi) == pitchClass)
            question.notes.push_back(music::noteFromMidi(midi, scope.keySignature));
    }
    // Lets the player find the octaves in whatever order they like.
    question.anyOrder = true;
    return question;
}

void NoteHuntGame::setOptions(const GameOptions& options)
{
    drawsWeakSpots = options.noteHuntWeakSpots;
}

std::optional<int> NoteHuntGame::weakSpotItem() const
{
    return weakspots::itemOf(GameMode::NoteHunt, askedMidi());
}

std::uint64_t NoteHuntGame::visibleNoteCount() const
{
    // Only the octaves found so far: answering moves each found note to the front.
    if (question() && !isAnswered())
        return position();
    return Game::visibleNoteCount();
}

std::string NoteHuntGame::prompt() const
{
    const auto& q = question();
    if (!q || q->notes.empty())
        return Game::prompt();
    // The octaves share a pitch class and key signature, so the first one's name serves for all of
    // them.
    const std::string& name = q->notes.front().name;
    const std::size_t count = q->notes.size();
    // A count of one gets its own wording, as there is no progress to report.
    if (isAnswered())
        return count == 1 ? fmt::format("Found the only {}", name)
                          : fmt::format("Found every {}: all {}", name, count);
    return count == 1 ? fmt::format("Find the only {}", name)
                      : fmt::format("Find every {}: {} of {} found", name, position(), count);
}
