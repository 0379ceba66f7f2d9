/*
 * Checks the notes, key signatures and prompts of scale questions. The first tests use the scale
 * selected in the scope and look at its length and its way down; the later ones let the game draw
 * a scale and check what stays fixed. The notes of a question are the whole run in playing order,
 * so its size and its two ends describe the path.
 */
#include "games/scalesgame.h"

#include <gtest/gtest.h>

namespace {

using Notes = std::vector<std::int64_t>;

// A choice of 0 plays the selected scale, 1 draws scales on the same tonic and 2 draws scales with
// the same key signature.
GameOptions scaleOptions(int octaves, bool upAndDown, int choice = 0)
{
    GameOptions o;
    o.scaleOctaves = octaves;
    o.scaleUpAndDown = upAndDown;
    o.scaleChoice = choice;
    return o;
}

std::vector<std::string> namesOf(const Question& q)
{
    std::vector<std::string> names;
    for (const auto& n : q.notes)
        names.push_back(n.name);
    return names;
}

} // namespace

TEST(ScalesGame, TheScaleRunsFromTheLowestTonicAsFarAsAskedOrTheBoxAllows)
{
    const QuestionScope gMajor{1, music::ScaleType::Major, 43, 67};
    struct Case
    {
        GameOptions options;
        QuestionScope scope;
        std::size_t count;
        std::int64_t last;
        const char* prompt;
    };
    // The top note is played once, so one octave up and down is 8 + 7 = 15 notes, as many as two
    // octaves up. In the box 43..52 the scale reaches its sixth note, E3, and returns: 6 + 5 = 11.
    const Case cases[] = {
        {scaleOptions(1, true), gMajor, 15, 43, "Play G Major"},
        {scaleOptions(2, false), gMajor, 15, 67, "Play G Major, 2 octaves up"},
        {scaleOptions(1, false), gMajor, 8, 55, "Play G Major, 1 octave up"},
        {scaleOptions(1, true),
         {1, music::ScaleType::Major, 43, 52},
         11,
         43,
         "Play G Major, up to E3, the top of your box, and back down"},
    };
    for (const Case& c : cases) {
        auto game = makeGame(GameMode::Scales, c.options);
        const Question q = game->nextQuestion(c.scope);
        EXPECT_EQ(q.notes.size(), c.count) << c.prompt;
        EXPECT_EQ(q.notes.front().midi, 43) << c.prompt;
        EXPECT_EQ(q.notes.back().midi, c.last) << c.prompt;
        EXPECT_EQ(game->prompt(), c.prompt);
        EXPECT_FALSE(q.keySignature) << "the selected scale keeps the user's key";
    }
}

TEST(ScalesGame, MelodicMinorComesDownAsNaturalMinorAndTheScaleMapFollows)
{
    auto game = makeGame(GameMode::Scales, scaleOptions(1, true));
    const Question q = game->nextQuestion({0, music::ScaleType::MelodicMinor, 57, 69});
    EXPECT_EQ(namesOf(q), (std::vector<std::string>{"A", "B", "C", "D", "E", "F#", "G#", "A", "G",
                                                    "F", "E", "D", "C", "B", "A"}));
    EXPECT_EQ(game->scaleMap()->notes, (Notes{57, 59, 60, 62, 64, 66, 68, 69}));
    // Answers 0 to 7 climb to the top A and answer 8 is the G after it, the first note of the way
    // down. That is what switches the map from 66 and 68 to 65 and 67.
    for (std::size_t i = 0; i < 9; ++i) {
        game->releaseHeldNote();
        game->answer(q.notes[i]);
    }
    EXPECT_EQ(game->playedFrom(), 7u) << "past the top only the way down is shown";
    EXPECT_EQ(game->scaleMap()->notes, (Notes{57, 59, 60, 62, 64, 65, 67, 69}));
}

TEST(ScalesGame, RandomScalesKeepTheTonicOrTheKeyAndNeverRepeat)
{
    auto sameTonic = makeGame(GameMode::Scales, scaleOptions(1, false, 1));
    sameTonic->seed(2);
    std::optional<std::string> last;
    bool sawDorian = false;
    for (int i = 0; i < 60; ++i) {
        const Question q = sameTonic->nextQuestion({1, music::ScaleType::Major, 43, 67});
        EXPECT_EQ(q.notes.front().name, "G") << "the tonic stays";
        ASSERT_TRUE(q.keySignature);
        if (sameTonic->prompt() == "Play G Dorian, 1 octave up") {
            // G Dorian has the notes of F major, hence one flat although the scope has one sharp.
            EXPECT_EQ(*q.keySignature, -1);
            sawDorian = true;
        }
        EXPECT_NE(sameTonic->prompt(), last.value_or(""));
        last = sameTonic->prompt();
    }
    EXPECT_TRUE(sawDorian);

    auto sameKey = makeGame(GameMode::Scales, scaleOptions(1, false, 2));
    sameKey->seed(4);
    for (int i = 0; i < 30; ++i) {
        const Question q = sameKey->nextQuestion({1, music::ScaleType::Major, 40, 76});
        // The signature stays at one sharp whatever scale is drawn; the starting note is left
        // unchecked here.
        EXPECT_EQ(q.keySignature, 1);
    }
}

TEST(ScalesGame, LocrianOnTheTonicOfFSharpMajorHasOneSharp)
{
    // Drawn at random until Locrian comes up.
    auto game = makeGame(GameMode::Scales, scaleOptions(1, false, 1));
    game->seed(9);
    for (int i = 0; i < 200; ++i) {
        // Six sharps make F# the major tonic. F# Locrian starts on the seventh note of G major and
        // so takes its single sharp.
        const Question q = game->nextQuestion({6, music::ScaleType::Major, 40, 76});
        if (game->prompt().find("Locrian") != std::string::npos) {
            EXPECT_EQ(game->prompt(), "Play F# Locrian, 1 octave up");
            EXPECT_EQ(q.keySignature, 1);
            return;
        }
    }
    FAIL() << "no Locrian question";
}
