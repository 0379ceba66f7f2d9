#include "games/rhythmgame.h"

#include <gtest/gtest.h>

namespace {

const QuestionScope kGuitar{0, music::ScaleType::Major, 40, 76};

} // namespace

// A rhythm from the first grade, written on the middle of the range; any note played, struck
// afresh each time, is the next note of it.
TEST(RhythmGame, ARhythmIsPlayedOnAnyNoteAndTheGradeFollowsTheTiming)
{
    RhythmGame game;
    game.seed(3);
    const Question q = game.nextQuestion(kGuitar);
    ASSERT_TRUE(q.rhythm);
    EXPECT_TRUE(q.anyNote);
    ASSERT_FALSE(q.notes.empty());
    for (const music::Note& n : q.notes)
        EXPECT_EQ(n.midi, 58) << "the middle of 40 to 76";
    EXPECT_TRUE(game.isExpected(45)) << "any note";
    for (std::size_t i = 0; i < q.notes.size(); ++i) {
        const long played = 40 + 3 * static_cast<long>(i % 5);
        const AnswerResult r = game.answer(music::noteFromMidi(played, 0));
        EXPECT_EQ(r, i + 1 == q.notes.size() ? AnswerResult::Completed : AnswerResult::Right)
            << "note " << i;
        game.releaseHeldNote();
    }
    EXPECT_EQ(game.progress().grade, rhythmpatterns::Grade::QuartersAndHalves);

    // Three rhythms wholly in time: the next comes from the eighths.
    for (int i = 0; i < rhythmpatterns::kInTimeToRise; ++i)
        game.timingJudged({4, 4, 5.0, 10.0});
    EXPECT_EQ(game.progress().grade, rhythmpatterns::Grade::Eighths);
    game.timingJudged({4, 3, 5.0, 10.0});
    game.timingJudged({0, 0, 0.0, 0.0}); // nothing timed is no rhythm in time
    EXPECT_EQ(game.progress().grade, rhythmpatterns::Grade::QuartersAndHalves)
        << "two rhythms in a row with misses";
}
