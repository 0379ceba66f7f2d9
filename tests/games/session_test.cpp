/*
 * Checks how a session scores, counts and ends in each of its three types. The tests drive it by
 * hand: questionAsked starts a question's clock, answered reports a note with its time, and tick
 * reports time passing without a note. Times are plain millisecond numbers passed in, so nothing
 * waits and results are exact.
 */
#include "games/session.h"

#include <gtest/gtest.h>

namespace {

// A set of 3 questions, and 2000 ms a note for sudden death.
const SessionOptions kOptions{3, 2000};

} // namespace

TEST(Session, PointsForSpeed)
{
    // 200 points drop by one for each 50 ms begun, down to 100: 1 ms gives 199, 2500 ms gives 200
    // - 50 = 150. A negative time counts as 0.
    const std::pair<long long, int> rows[] = {{-5, 200},   {0, 200},    {1, 199},   {2500, 150},
                                              {4999, 100}, {5000, 100}, {7000, 100}};
    for (const auto& [ms, points] : rows)
        EXPECT_EQ(Session::pointsForAnswer(ms), points) << ms << " ms";
    EXPECT_EQ(Session::scoredOption(SessionType::SetOfQuestions, kOptions), 3);
    EXPECT_EQ(Session::scoredOption(SessionType::SuddenDeath, kOptions), 2000);
    EXPECT_EQ(Session::scoredOption(SessionType::Endless, kOptions), 0);
}

TEST(Session, ASetOfQuestionsScoresBySpeedAndEndsOnItsLastQuestion)
{
    Session s(SessionType::SetOfQuestions, kOptions);
    // A three-note question played 1000, 500 and 250 ms apart: 180 + 190 + 195.
    s.questionAsked(0);
    s.answered(AnswerResult::Right, 1000, false);
    s.answered(AnswerResult::Right, 1500, false);
    s.answered(AnswerResult::Completed, 1750, false);
    EXPECT_EQ(s.score(), 565);
    // 1000 + 500 + 250 = 1750 ms over three notes is 583.33, cut to a whole number.
    EXPECT_EQ(s.averageNoteMs(), 583);
    EXPECT_EQ(s.correctFirstTime(), 1);

    // Two different wrong notes cost 50 (the game ignores the same one twice); a note replayed
    // after the question restarted earns nothing again, but the next is timed from it.
    s.questionAsked(2000);
    s.answered(AnswerResult::Wrong, 2100, false);
    s.answered(AnswerResult::Ignored, 2150, false);
    s.answered(AnswerResult::Wrong, 2200, false);
    s.answered(AnswerResult::Right, 2500, true);
    s.answered(AnswerResult::Completed, 3000, false);
    // Each Wrong costs 25 and the Ignored nothing. The replayed note adds 0, and the last one took
    // 3000 - 2500 = 500 ms: 190.
    EXPECT_EQ(s.score(), 565 - 50 + 190);
    EXPECT_EQ(s.wrongNotes(), 2);
    EXPECT_EQ(s.questionsAnswered(), 2);
    EXPECT_FALSE(s.isFinished());
    s.questionAsked(4000);
    s.answered(AnswerResult::Completed, 9000, false);
    EXPECT_TRUE(s.isFinished()) << "the third question ends a set of three";
    EXPECT_EQ(s.correctFirstTime(), 2) << "the question with wrong notes does not count";
    s.answered(AnswerResult::Completed, 9500, false);
    EXPECT_EQ(s.questionsAnswered(), 3) << "nothing counts once finished";
}

TEST(Session, SuddenDeathEndsAtTheFirstWrongOrLateNote)
{
    Session wrong(SessionType::SuddenDeath, kOptions);
    wrong.questionAsked(0);
    EXPECT_EQ(wrong.timeLeftMs(500), 1500);
    wrong.answered(AnswerResult::Completed, 500, false);
    EXPECT_EQ(wrong.score(), 1) << "each right note scores exactly 1";
    wrong.questionAsked(1000);
    wrong.answered(AnswerResult::Wrong, 1200, false);
    EXPECT_TRUE(wrong.isFinished());
    EXPECT_FALSE(wrong.timedOut());

    Session late(SessionType::SuddenDeath, kOptions);
    late.questionAsked(0);
    // One millisecond short of the limit; the tick at exactly 2000 already ends the session.
    late.tick(1999);
    EXPECT_FALSE(late.isFinished());
    EXPECT_EQ(late.timeLeftMs(5000), 0) << "never negative";
    late.tick(2000);
    EXPECT_TRUE(late.isFinished());
    EXPECT_TRUE(late.timedOut());
}

TEST(Session, EndlessNeverScoresButCountsQuestionsRightFirstTimeAndTheStreak)
{
    Session s(SessionType::Endless, kOptions);
    s.questionAsked(0);
    s.answered(AnswerResult::Wrong, 10, false);
    s.answered(AnswerResult::Completed, 20, false);
    for (int q = 1; q <= 3; ++q) {
        s.questionAsked(100 * q);
        s.answered(AnswerResult::Completed, 100 * q + 50, false);
    }
    s.questionAsked(500);
    s.answered(AnswerResult::Wrong, 510, false);
    s.tick(100000);
    EXPECT_EQ(s.score(), 0);
    // The fifth question got a wrong note but was never completed, so it is not counted as
    // answered.
    EXPECT_EQ(s.questionsAnswered(), 4);
    EXPECT_EQ(s.correctFirstTime(), 3);
    EXPECT_EQ(s.wrongNotes(), 2);
    EXPECT_EQ(s.streak(), 0) << "broken by the wrong note";
    EXPECT_EQ(s.bestStreak(), 3);
    EXPECT_FALSE(s.timeLeftMs(10));
    EXPECT_FALSE(s.isFinished());
}
