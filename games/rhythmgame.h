#pragma once

// Mode 10, "Rhythm": one or two bars from the graded library (rhythmpatterns.h), counted in
// and played on any note, or tapped on any key; judged for its timing alone. The grade of the
// next pattern follows how the last ones went.

#include "games/game.h"
#include "games/rhythmpatterns.h"

#include <random>

class RhythmGame : public Game
{
public:
    // The patterns' written pace, before the tempo control: a steady walk.
    static constexpr double kWrittenTempo = 80.0;

    RhythmGame();

    std::string prompt() const override;
    void timingJudged(const timing::Summary& summary) override;

    const rhythmpatterns::Progress& progress() const { return grading; }

protected:
    Question makeQuestion(const QuestionScope& scope) override;
    void reseed(std::uint32_t value) override { generator.seed(value); }

private:
    rhythmpatterns::Progress grading;
    std::mt19937 generator;
    std::string lastBody;
};
