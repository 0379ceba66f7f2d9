#pragma once

// The single-note modes: Random notes (play the note shown), Ear training (find the note
// heard) and Note hunt (play a pitch class in every octave of the range).

#include "games/game.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class RandomNotesGame : public Game
{
public:
    static constexpr std::size_t kRecentNotes = 3; // a note does not come back this soon

    std::optional<ScaleMap> scaleMap() const override { return scopeScaleMap(); }
    void setOptions(const GameOptions& options) override;

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override;
    std::optional<int> weakSpotItem() const override;

private:
    std::vector<std::int64_t> recentMidi; // most recent first
    std::mt19937 generator;               // for draws by weak spots
};

class EarTrainingGame : public RandomNotesGame
{
public:
    std::uint64_t visibleNoteCount() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;

protected:
    Question makeQuestion(const QuestionScope& scope) override;

private:
    int revealAfterWrong = 3;
};

class NoteHuntGame : public Game
{
public:
    NoteHuntGame();

    std::uint64_t visibleNoteCount() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;

    // Pitch classes with at least two notes in the range, or, when none has, every one there.
    static std::vector<int> pitchClassChoices(const QuestionScope& scope);

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }
    std::optional<int> weakSpotItem() const override;

private:
    std::optional<int> lastPitchClass;
    std::mt19937 generator;
};
