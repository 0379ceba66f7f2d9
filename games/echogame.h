#pragma once

// Echo: a short phrase of the scale is played and the player plays it back; each phrase played
// back right comes again with one more note. A wrong note means listening again from the start.

#include "games/game.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class EchoGame : public Game
{
public:
    static constexpr int kNoteMs = 600;

    EchoGame();

    std::uint64_t visibleNoteCount() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;
    bool restartsAfterWrong() const override { return true; }
    std::optional<ScaleMap> scaleMap() const override { return scopeScaleMap(); }

    // The notes that may follow `previous`: scale notes in the box within a fifth of it.
    static std::vector<std::int64_t> nextNoteChoices(const QuestionScope& scope,
                                                     std::optional<std::int64_t> previous);

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    int startLength = 3;
    bool inTime = false; // the phrase is written, and played back, as quarters at its pace
    std::vector<std::int64_t> phrase;
    std::mt19937 generator;
};
