/*
 * Holds one question and moves a position through its notes as answer judges what is played, until
 * the last one marks the question answered. nextQuestion clears the old state, lets the mode make
 * the question and keeps its scope. Since a sounding note can be detected repeatedly,
 * justPlayedMidi and the two held flags tell a sustained note from a new attack. That relies on
 * releaseHeldNote being called when the sound stops.
 */
#include "games/game.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

Game::Game() : rng(std::random_device{}()) {}

Game::~Game() = default;

std::uint64_t Game::visibleNoteCount() const
{
    return current ? current->notes.size() : 0;
}

std::string Game::prompt() const
{
    if (!current || answered)
        return {};
    if (!current->prompt.empty())
        return current->prompt;
    if (current->notes.empty())
        return {};
    return fmt::format("Play {}", describeNote(current->notes.front()));
}

Question Game::nextQuestion(const QuestionScope& newScope)
{
    // Both values must be read before reset(), which clears the question, the answered flag and
    // the held pitch.
    const bool carryOver = current && answered;
    const auto stillSounding = carryOver ? justPlayedMidi : std::nullopt;

    reset();
    previousAnswered = carryOver;
    // The note that answered the last question is still sounding when this one is asked.
    justPlayedMidi = stillSounding;
    heldCarriedOver = stillSounding.has_value();

    // The guide gets the new box before makeQuestion runs, so a mode that describes notes while
    // making its question sees positions for this scope.
    if (guide) {
        const auto notes = music::scaleNotesInRange(newScope.scale, newScope.keySignature,
                                                    newScope.lowMidi, newScope.highMidi);
        guide->setBox(newScope.lowMidi, newScope.highMidi, notes, newScope.keySignature, rng());
    }
    // If this throws, current and scope stay empty after the reset, and the following call carries
    // nothing over.
    current = makeQuestion(newScope);
    scope = newScope;
    return *current;
}

void Game::reset()
{
    current.reset();
    scope.reset();
    pos = furthest = 0;
    previousAnswered = answered = false;
    wrong = 0;
    lastWrongMidi.reset();
    justPlayedMidi.reset();
    heldReleased = heldCarriedOver = false;
}

std::optional<music::Note> Game::expectedNote() const
{
    if (!current || answered || pos >= current->notes.size())
        return std::nullopt;
    return current->notes[pos];
}

void Game::releaseHeldNote()
{
    // A pitch carried over from the last question is forgotten on release, so playing it again is
    // judged like any other note. A pitch counted in this question is only flagged, because answer
    // and isHeldOver still need to recognise it.
    if (heldCarriedOver) {
        justPlayedMidi.reset();
        heldCarriedOver = false;
    } else if (justPlayedMidi) {
        heldReleased = true;
    }
}

bool Game::isHeldOver(long midi) const
{
    if (!justPlayedMidi || *justPlayedMidi != midi)
        return false;
    const auto expected = expectedNote();
    // Mirrors the test in answer: after 60 was counted and 62 is next, 60 is still held over even
    // once released; if 60 is next, a release makes it a new note.
    return !heldReleased || !expected || expected->midi != midi;
}

bool Game::isExpected(long midi) const
{
    const auto expected = expectedNote();
    if (!expected)
        return false;
    if (current->anyNote)
        return true;
    if (current->anyOctave)
        return music::pitchClassOf(midi) == music::pitchClassOf(static_cast<long>(expected->midi));
    // Notes already found lie before pos, so only the rest can still be expected.
    if (current->anyOrder)
        return std::any_of(current->notes.begin() + static_cast<std::ptrdiff_t>(pos),
                           current->notes.end(), [midi](const auto& n) { return n.midi == midi; });
    return expected->midi == midi;
}

AnswerResult Game::answer(const music::Note& played)
{
    if (!current || answered || pos >= current->notes.size())
        return AnswerResult::Ignored;
    auto& notes = current->notes;
    // A rhythm is played on any note: each one stands for the note asked.
    const std::int64_t midi = current->anyNote ? notes[pos].midi : played.midi;

    if (justPlayedMidi && *justPlayedMidi == midi) {
        // A fresh attack of the same pitch counts only when that pitch is asked for next.
        const bool freshAttack = heldReleased && notes[pos].midi == midi;
        if (!freshAttack)
            return AnswerResult::Ignored;
    }
    // The flags described the previous pitch; from here on a different note, or a fresh attack, is
    // being judged.
    heldReleased = heldCarriedOver = false;

    if (current->anyOrder) {
        const auto rest = notes.begin() + static_cast<std::ptrdiff_t>(pos);
        const auto found =
            std::find_if(rest, notes.end(), [midi](const auto& n) { return n.midi == midi; });
        if (found != notes.end()) {
            // Swapping the found note into place keeps the found notes before pos. With 60, 64, 67
            // asked, playing 67 first reorders the question to 67, 64, 60.
            std::iter_swap(rest, found);
        } else if (std::any_of(notes.begin(), notes.end(),
                               [midi](const auto& n) { return (midi - n.midi) % 12 == 0; })) {
            return AnswerResult::Ignored; // an octave of a note asked for, or one already found
        }
    }

    music::Note& expected = notes[pos];
    const std::int64_t difference = midi - expected.midi;
    // The expected note moves to the octave played, so the comparison below succeeds and
    // question() shows what was played. Asked 60 and played 48, the difference is -12, the octave
    // drops by one and the frequency halves.
    if (current->anyOctave && difference != 0 && difference % 12 == 0) {
        const auto octaves = static_cast<int>(difference / 12);
        expected.midi += difference;
        expected.octave += octaves;
        expected.frequency *= std::pow(2.0, octaves);
    }

    if (midi == expected.midi) {
        justPlayedMidi = midi;
        lastWrongMidi.reset();
        ++pos;
        // pos can return to 0 after a wrong note, while furthest keeps the best position reached
        // in this question.
        furthest = std::max(furthest, pos);
        if (pos >= notes.size()) {
            answered = true;
            return AnswerResult::Completed;
        }
        return AnswerResult::Right;
    }

    // Another note has sounded since the last right one, so that earlier pitch no longer counts as
    // held.
    justPlayedMidi.reset();
    if (lastWrongMidi == midi)
        return AnswerResult::Ignored; // the same wrong note, again or still sounding, counts once
    lastWrongMidi = midi;
    ++wrong;
    if (restartsAfterWrong()) {
        pos = 0;
        // The wrong note may be the question's first note. With 60, 62, 64 asked, playing 60 in
        // place of 64 restarts the phrase, and the same sounding 60 must not be taken as its first
        // note before a release.
        justPlayedMidi = midi;
    }
    return AnswerResult::Wrong;
}

bool Game::isQuestionVisible() const
{
    return current && visibleNoteCount() >= current->notes.size();
}

bool Game::isPromptJustTheNote() const
{
    if (!current || current->notes.size() != 1 || !isQuestionVisible())
        return false;
    const auto& note = current->notes.front();
    // The comparison uses name and octave even with a guide set, so a prompt that adds a place on
    // the neck does not match.
    return prompt() == fmt::format("Play {}{}", note.name, note.octave);
}

std::string Game::noteName(const music::Note& note) const
{
    if (guide)
        return note.name;
    return fmt::format("{}{}", note.name, note.octave);
}

std::string Game::describeNote(const music::Note& note) const
{
    if (!guide)
        return noteName(note);
    return note.name + guide->where(note.midi);
}

ScaleMap Game::scaleMapOf(const QuestionScope& s)
{
    return ScaleMap{music::scaleNotesInRange(s.scale, s.keySignature, s.lowMidi, s.highMidi),
                    s.scale, s.keySignature,
                    music::keySignatureToRootPitchClass(s.keySignature, s.scale)};
}

std::optional<ScaleMap> Game::scopeScaleMap() const
{
    if (!current || !scope)
        return std::nullopt;
    return scaleMapOf(*scope);
}

void Game::setFretboard(std::shared_ptr<BoxGuide> newGuide)
{
    guide = std::move(newGuide);
}

void Game::answerTimed(AnswerResult result, std::int64_t elapsedMs)
{
    // Everything but Wrong is recorded as a success, so an Ignored result must not be passed in.
    if (const auto item = weakSpotItem())
        spots.add({*item, result != AnswerResult::Wrong, elapsedMs});
}

std::vector<int> Game::askedMidi() const
{
    std::vector<int> asked;
    if (current)
        for (const music::Note& n : current->notes)
            asked.push_back(static_cast<int>(n.midi));
    return asked;
}

void Game::seed(std::uint32_t value)
{
    // The base generator feeds the guide's box and the mode has its own, so a mode that draws at
    // random must override reseed for a run to repeat.
    rng.seed(value);
    reseed(value);
}
