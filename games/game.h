#pragma once

// The base of every game mode: it keeps the current question and judges played notes against
// it. A mode supplies makeQuestion and overrides what its rules change. GUI thread only.

#include "music/boxguide.h"
#include "music/melody.h"
#include "games/gamemode.h"
#include "games/gameoptions.h"
#include "games/question.h"
#include "games/timingjudge.h"
#include "games/weakspots.h"

class LevelledGame;

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

class Game
{
public:
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // How many of the question's notes the staff may show.
    virtual std::uint64_t visibleNoteCount() const;
    // The first note of the part of the question whose played notes are shown.
    virtual std::uint64_t playedFrom() const { return 0; }
    virtual std::optional<ScaleMap> scaleMap() const { return std::nullopt; }
    // The game's levels, for a mode played in levels; else null.
    virtual LevelledGame* levels() { return nullptr; }
    virtual const LevelledGame* levels() const { return nullptr; }
    virtual std::string prompt() const;
    virtual void setOptions(const GameOptions&) {}
    // How the question's notes stood in time, once it was played in time.
    virtual void timingJudged(const timing::Summary&) {}
    virtual bool restartsAfterWrong() const { return false; }
    // After every judged note that was not ignored, with the time since the note was asked.
    // A game that overrides it calls this too: it keeps the answers weak spots are drawn from.
    virtual void answerTimed(AnswerResult result, std::int64_t elapsedMs);

    // Weak spots: the player's earlier answers (from the history, oldest first) on the items
    // this game asks; each judged note adds one. Games without weak spots ignore them.
    void setPastAnswers(const std::vector<weakspots::Record>& oldestFirst)
    {
        spots.setRecords(oldestFirst);
    }
    const weakspots::Tracker& weakSpots() const { return spots; }

    // Poses the next question. A scope without a note of the scale throws std::runtime_error
    // ("No notes in range for this scale/key") and leaves the game reset, with no question.
    Question nextQuestion(const QuestionScope& scope);
    void reset();

    const std::optional<Question>& question() const { return current; }
    std::optional<music::Note> expectedNote() const;
    std::uint64_t position() const { return pos; }
    std::uint64_t furthestPosition() const { return furthest; }
    int wrongCount() const { return wrong; }
    bool isAnswered() const { return answered; }
    bool wasPreviousAnswered() const { return previousAnswered; }
    std::optional<std::int64_t> justPlayedMidiNote() const { return justPlayedMidi; }

    // The user's note has stopped sounding.
    void releaseHeldNote();
    // A detection of this pitch is the note already counted, still sounding.
    bool isHeldOver(long midi) const;
    bool isExpected(long midi) const;
    AnswerResult answer(const music::Note& played);

    bool isQuestionVisible() const;
    bool isPromptJustTheNote() const;
    // The note with its octave, or without it when the fretboard shows where it is.
    std::string noteName(const music::Note& note) const;
    // noteName, or with the fretboard: the name and where on the neck to play it.
    std::string describeNote(const music::Note& note) const;

    static ScaleMap scaleMapOf(const QuestionScope& scope);
    std::optional<ScaleMap> scopeScaleMap() const;

    // The guide is present while the fretboard view applies; null clears it. The question flow
    // keeps the same guide for the game that follows.
    void setFretboard(std::shared_ptr<BoxGuide> guide);
    const BoxGuide* fretboardGuide() const { return guide.get(); }

    // Reseeds every random choice of the game, so a run can be repeated.
    void seed(std::uint32_t value);

protected:
    virtual Question makeQuestion(const QuestionScope& scope) = 0;
    virtual void reseed(std::uint32_t value) { (void)value; }
    // The weak-spot item of the current question; nothing for games without weak spots.
    virtual std::optional<int> weakSpotItem() const { return std::nullopt; }
    // The current question's notes as MIDI numbers.
    std::vector<int> askedMidi() const;

    weakspots::Tracker spots;
    bool drawsWeakSpots = false; // set from the game's options

private:
    std::optional<Question> current;
    std::optional<QuestionScope> scope;
    std::uint64_t pos = 0;
    std::uint64_t furthest = 0;
    bool previousAnswered = false;
    bool answered = false;
    int wrong = 0;
    std::optional<std::int64_t> lastWrongMidi;
    std::optional<std::int64_t> justPlayedMidi;
    bool heldReleased = false;
    bool heldCarriedOver = false;
    std::shared_ptr<BoxGuide> guide;
    std::mt19937 rng;
};

// A new game of the mode with `options` applied; null for a mode that has no game. The
// melodies game plays the tunes of `library`.
std::unique_ptr<Game> makeGame(GameMode mode, const GameOptions& options,
                               std::vector<Melody> library = {});
