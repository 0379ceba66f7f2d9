/*
 * Checks a game that starts with a few notes of the scale and adds one per level. A round runs in
 * a fixed order: nextQuestion, answer, answerTimed with that result, then releaseHeldNote. Quick
 * answers that are right first time build the streaks that pass a level, and takeLevelEvent
 * reports it. Progress lives in the game itself or, when callbacks are set, in a store kept per
 * box.
 */
#include "games/stepbystepgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

const QuestionScope kCMajorOctave{0, music::ScaleType::Major, 48, 60}; // C3 to C4: 8 notes

// Answers the next question right in `ms`; returns the note asked.
std::int64_t answerRight(StepByStepGame& game, const QuestionScope& scope, std::int64_t ms = 1000)
{
    game.nextQuestion(scope);
    // Kept as a copy, because it is still needed after the answer has completed the question.
    const music::Note asked = *game.expectedNote();
    const AnswerResult r = game.answer(asked);
    // The result of answer is passed on together with the time; judging the note and timing it are
    // separate calls.
    game.answerTimed(r, ms);
    game.releaseHeldNote();
    return asked.midi;
}

// Plays right and quickly until a level is passed; returns the questions it took.
int playUntilLevelPassed(StepByStepGame& game, const QuestionScope& scope)
{
    for (int asked = 1; asked <= 500; ++asked) {
        answerRight(game, scope);
        if (game.takeLevelEvent() != StepByStepGame::None)
            return asked;
    }
    // -1 means no level was passed in 500 questions, so callers require a result above 0.
    return -1;
}

} // namespace

TEST(StepByStep, NotesComeFromTheTonicUpThenBelowIt)
{
    EXPECT_EQ(StepByStepGame::noteOrder(kCMajorOctave),
              (std::vector<std::int64_t>{48, 50, 52, 53, 55, 57, 59, 60}));
    // A box starting below the tonic: up from the lowest C, then down from it.
    EXPECT_EQ(StepByStepGame::noteOrder({0, music::ScaleType::Major, 45, 55}),
              (std::vector<std::int64_t>{48, 50, 52, 53, 55, 47, 45}));
    EXPECT_THROW(StepByStepGame::noteOrder({0, music::ScaleType::Major, 61, 61}),
                 std::runtime_error);
}

TEST(StepByStep, LevelsAddANoteThatIsPlayedAndNamedFirst)
{
    StepByStepGame game;
    game.seed(3);
    game.nextQuestion(kCMajorOctave);
    // The first level has three notes and each further level adds one, so eight notes give 8 - 3 +
    // 1 = 6 levels.
    EXPECT_EQ(game.levelCount(), 6);
    EXPECT_EQ(game.level(), 1);
    EXPECT_EQ(game.levelNotes(), (std::vector<std::int64_t>{48, 50, 52}));
    game.reset();

    std::set<std::int64_t> asked;
    std::int64_t previous = -1;
    for (int i = 0; i < 3; ++i) {
        const auto note = answerRight(game, kCMajorOctave);
        asked.insert(note);
        EXPECT_NE(note, previous) << "never the same note twice running";
        previous = note;
    }
    const std::set<std::int64_t> firstLevel = {48, 50, 52};
    // A subset check, since three questions need not cover all three notes: 48, 50, 48 is allowed.
    // std::includes needs sorted ranges, which sets provide.
    EXPECT_TRUE(std::includes(firstLevel.begin(), firstLevel.end(), asked.begin(), asked.end()))
        << "level 1 asks only its three notes";

    game.reset();
    ASSERT_GT(playUntilLevelPassed(game, kCMajorOctave), 0);
    EXPECT_EQ(game.levelsPassed(), 1);
    EXPECT_EQ(game.newestNote(), 53);
    game.nextQuestion(kCMajorOctave);
    EXPECT_EQ(game.expectedNote()->midi, 53) << "the new note comes next";
    EXPECT_TRUE(game.question()->playNotes) << "and is played to the player";
    EXPECT_EQ(game.prompt(), "New note: play F3");
}

TEST(StepByStep, OnlyQuickRightFirstTimeAnswersCount)
{
    StepByStepGame game;
    GameOptions options;
    options.stepTimeLimitMs = 3000;
    game.setOptions(options);
    game.seed(5);
    // Slow answers never pass a level; a wrong note in the question resets its note's streak.
    for (int i = 0; i < 60; ++i)
        answerRight(game, kCMajorOctave, 3200);
    EXPECT_EQ(game.levelsPassed(), 0);
    for (int i = 0; i < 60; ++i) {
        game.nextQuestion(kCMajorOctave);
        const music::Note asked = *game.expectedNote();
        // One semitone above the asked note is a different pitch, so the question starts with a
        // wrong note. The quick right answer that follows is no longer first time.
        game.answerTimed(game.answer(music::noteFromMidi(asked.midi + 1, 0)), 100);
        game.answerTimed(game.answer(asked), 100);
        game.releaseHeldNote();
    }
    EXPECT_EQ(game.levelsPassed(), 0);
}

TEST(StepByStep, ProgressIsStoredPerBoxAndRestartForgetsIt)
{
    std::map<int, int> stored; // by the box's low note
    StepByStepGame game;
    game.seed(11);
    // The first callback loads the passed levels of a box, 0 for an unknown one; the second saves
    // them. Both refer to the map above, which must outlive their use by the game.
    game.setProgress(
        {[&](const QuestionScope& s) { return stored.count(s.lowMidi) ? stored[s.lowMidi] : 0; },
         [&](const QuestionScope& s, int levels) { stored[s.lowMidi] = levels; }});
    ASSERT_GT(playUntilLevelPassed(game, kCMajorOctave), 0);
    EXPECT_EQ(stored[48], 1);

    const QuestionScope otherBox{0, music::ScaleType::Major, 60, 72};
    game.nextQuestion(otherBox);
    EXPECT_EQ(game.level(), 1) << "another box has its own progress";
    game.nextQuestion(kCMajorOctave);
    // The level is one more than the levels passed: the stored 1 gives level 2, and a restart with
    // 0 gives level 1.
    EXPECT_EQ(game.level(), 2) << "coming back restores the level stored for the first box";

    game.restart();
    EXPECT_EQ(stored[48], 0) << "restart saves 0 levels";
    EXPECT_EQ(game.level(), 1);
}

TEST(StepByStep, WithoutAStoreTheGameKeepsItsOwnProgressAndSmallBoxesHaveOneLevel)
{
    StepByStepGame game;
    game.seed(2);
    ASSERT_GT(playUntilLevelPassed(game, kCMajorOctave), 0);
    answerRight(game, kCMajorOctave);
    EXPECT_EQ(game.levelsPassed(), 1) << "the next question does not lose the level";

    StepByStepGame small;
    small.seed(4);
    // 48..52 holds C, D and E, exactly the first level's notes, so passing that level wins the
    // game.
    const QuestionScope threeNotes{0, music::ScaleType::Major, 48, 52};
    ASSERT_GT(playUntilLevelPassed(small, threeNotes), 0);
    EXPECT_EQ(small.levelCount(), 1);
    EXPECT_TRUE(small.isWon());
}
