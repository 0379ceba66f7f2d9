#pragma once

// Intervals: a first note is shown, the user plays the note an interval above or below it, at
// most an octave away. Heard: both notes are played to the user; named: the prompt names the
// interval.

#include "games/game.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

enum class IntervalDirection : int
{
    Up = 0,
    Down = 1,
    UpOrDown = 2
};

using IntervalPair = std::pair<std::int64_t, std::int64_t>; // (first, second) as MIDI numbers

class IntervalsGame : public Game
{
public:
    IntervalsGame();

    std::uint64_t visibleNoteCount() const override;
    std::string prompt() const override;
    void setOptions(const GameOptions& options) override;
    std::optional<ScaleMap> scaleMap() const override { return scopeScaleMap(); }

    // Every pair of scale notes up to an octave apart whose first note is in the box; when
    // there is none, the second note may leave the box by up to an octave.
    static std::vector<IntervalPair> intervalsInScope(const QuestionScope& scope,
                                                      IntervalDirection direction);
    // "minor 2nd" .. "octave" for 1..12 semitones; empty otherwise.
    static std::string intervalName(long semitones);

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }
    std::optional<int> weakSpotItem() const override;

private:
    bool heard = true;
    IntervalDirection direction = IntervalDirection::Up;
    std::mt19937 generator;
    std::optional<IntervalPair> lastPair;
};
