#pragma once

// Scales: the player plays a scale from the lowest tonic in the box, one or two octaves up and
// optionally back down; the scale is the chosen one, or a random one on the same tonic or in
// the same key. Melodic minor comes down as natural minor.

#include "games/game.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class ScalesGame : public Game
{
public:
    ScalesGame();

    std::uint64_t playedFrom() const override;
    std::optional<ScaleMap> scaleMap() const override;
    void setOptions(const GameOptions& options) override;

    // Every scale but chromatic, in the order random scales are drawn from.
    static const std::vector<music::ScaleType>& randomScales();

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    int octaves = 1;
    bool upAndDown = true;
    int choice = 0;
    std::mt19937 generator;
    std::optional<music::ScaleType> lastScale;
    std::uint64_t topIndex = 0;
    bool hasDescent = false;
    std::optional<ScaleMap> questionScaleMap;
};
