#pragma once

// Step by step: the notes of a box learnt a few at a time. The first level holds the lowest
// tonic in the box and the two scale notes above it; each level passed adds the next note up,
// then, past the top of the box, the notes below the tonic going down. A new note is played and
// named first, then comes up often until it is known. A level is passed when every note in play
// has been played right first time, in time, twice running (three times for the newest).

#include "games/game.h"
#include "games/levelledgame.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class StepByStepGame : public Game, public LevelledGame
{
public:
    static constexpr int kFirstLevelNotes = 3;
    static constexpr int kFluentStreak = 2;
    static constexpr int kNewestNoteStreak = 3;
    static constexpr int kNewestNoteChance = 40; // percent, while the newest note is not yet known
    static constexpr int kMinTimeLimitMs = 500;

    StepByStepGame();

    LevelledGame* levels() override { return this; }
    const LevelledGame* levels() const override { return this; }

    void setProgress(Progress callbacks) override { progress = std::move(callbacks); }
    static std::vector<std::int64_t> noteOrder(const QuestionScope& scope);
    void prepare(const QuestionScope& scope);
    void restart() override;
    void applyLevelsPassed(int levels);
    void saveProgress();

    int level() const override;
    int levelCount() const override;
    bool isWon() const override;
    std::vector<std::int64_t> levelNotes() const override;
    std::optional<std::int64_t> newestNote() const override;
    bool isFluent(std::size_t index) const;
    int takeLevelEvent() override;
    int levelsPassed() const override { return passed; }

    std::optional<ScaleMap> scaleMap() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;
    void answerTimed(AnswerResult result, std::int64_t elapsedMs) override;

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    std::size_t pickNote();
    std::size_t notesInPlayFor(int levels) const;

    Progress progress;
    std::mt19937 generator;
    int timeLimitMs = 3000;
    std::optional<QuestionScope> scope;
    std::vector<std::int64_t> order;
    int passed = 0;
    std::size_t notesInPlay = 0;
    std::vector<int> streaks;
    std::optional<std::size_t> lastIndex;
    std::size_t currentIndex = 0;
    bool pending = false;
    bool newNotePending = false;
    bool isNewNote = false;
    int levelEvent = None;
};
