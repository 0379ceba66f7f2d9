/*
 * Checks which note pairs a scope yields, what the prompts say before and after an answer, and how
 * often each interval size is drawn. The pair list is read straight from the static function,
 * while the other tests go through nextQuestion. A question's two notes stand in playing order, so
 * a downward interval has the smaller number second. Where a test needs one particular pair, it
 * seeds the game and draws until that pair comes up.
 */
#include "games/intervalsgame.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using R = AnswerResult;

// The leading 0 is a key signature without sharps or flats. Both ends count: 60 and 62 hold C4 and
// D4.
QuestionScope cMajor(int low, int high)
{
    return {0, music::ScaleType::Major, low, high};
}

// A direction of 0 asks upwards, 1 downwards and 2 either way, as the prompts checked below show.
GameOptions intervalOptions(bool heard, int direction)
{
    GameOptions options;
    options.intervalsHeard = heard;
    options.intervalDirection = direction;
    return options;
}

} // namespace

TEST(Intervals, PairsInTheBoxAndTheWideningWhenThereAreNone)
{
    using Pairs = std::vector<IntervalPair>;
    struct Case
    {
        const char* label;
        QuestionScope scope;
        IntervalDirection direction;
        Pairs pairs;
    };
    // Order matters, because the lists are compared position by position. With C4 alone in the
    // box, the second note may leave it by up to an octave, which gives the seven scale notes from
    // 62 to 72. A box of 61 alone has no first note to start from, so there is nothing to widen.
    const Case cases[] = {
        {"C4 and D4, up", cMajor(60, 62), IntervalDirection::Up, {{60, 62}}},
        {"C4 and D4, down", cMajor(60, 62), IntervalDirection::Down, {{62, 60}}},
        {"C4 and D4, either", cMajor(60, 62), IntervalDirection::UpOrDown, {{60, 62}, {62, 60}}},
        {"one note, up: into the next octave",
         cMajor(60, 61),
         IntervalDirection::Up,
         {{60, 62}, {60, 64}, {60, 65}, {60, 67}, {60, 69}, {60, 71}, {60, 72}}},
        {"one note, down: into the octave below",
         cMajor(72, 73),
         IntervalDirection::Down,
         {{72, 60}, {72, 62}, {72, 64}, {72, 65}, {72, 67}, {72, 69}, {72, 71}}},
        {"no scale note at all", cMajor(61, 61), IntervalDirection::UpOrDown, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntervalsGame::intervalsInScope(c.scope, c.direction), c.pairs) << c.label;
}

TEST(Intervals, AskedQuestionsAndTheirPrompts)
{
    auto game = makeGame(GameMode::Intervals, intervalOptions(true, 0));
    Question q = game->nextQuestion(cMajor(60, 62));
    EXPECT_TRUE(q.playNotes);
    // The starting note is given away on the staff; the second one joins it after being played.
    EXPECT_EQ(game->visibleNoteCount(), 1u);
    EXPECT_EQ(game->prompt(), "Play the interval you hear, starting on C4");
    EXPECT_EQ(game->answer(music::noteFromMidi(60, 0)), R::Right);
    EXPECT_EQ(game->answer(music::noteFromMidi(62, 0)), R::Completed);
    EXPECT_EQ(game->visibleNoteCount(), 2u);
    EXPECT_EQ(game->prompt(), "C4 up to D4 is a major 2nd");

    // The only pair comes again, although it was just asked.
    q = game->nextQuestion(cMajor(60, 62));
    EXPECT_EQ(q.notes[1].midi, 62);
}

TEST(Intervals, NamedPromptsAndAnsweredTexts)
{
    auto named = makeGame(GameMode::Intervals, intervalOptions(false, 1));
    // A box of G4 alone, downwards: the second note widens into the octave below.
    bool sawMinorSixth = false;
    named->seed(3);
    // Below G4 there are seven candidates, 55 to 65, so 60 draws leave ample room for the one
    // wanted. B3 is 67 - 59 = 8 semitones down, a minor 6th.
    for (int i = 0; i < 60 && !sawMinorSixth; ++i) {
        const Question q = named->nextQuestion(cMajor(67, 67));
        EXPECT_FALSE(q.playNotes);
        if (q.notes[1].midi == 59) {
            sawMinorSixth = true;
            EXPECT_EQ(named->prompt(), "Play a minor 6th below G4");
        }
    }
    EXPECT_TRUE(sawMinorSixth);

    auto heard = makeGame(GameMode::Intervals, intervalOptions(true, 2));
    for (const auto& [first, second, text] :
         {std::tuple{60L, 72L, "C4 up to C5 is an octave"},
          std::tuple{64L, 60L, "E4 down to C4 is a major 3rd"}}) {
        heard->seed(1);
        Question q;
        // The empty check must come first: before the first draw the question holds no notes to
        // index.
        for (int tries = 0; tries < 1000 && (q.notes.empty() || q.notes[0].midi != first ||
                                             q.notes[1].midi != second);
             ++tries)
            q = heard->nextQuestion(cMajor(std::min(first, second), std::max(first, second)));
        ASSERT_EQ(q.notes[1].midi, second);
        heard->answer(music::noteFromMidi(first, 0));
        heard->answer(music::noteFromMidi(second, 0));
        EXPECT_EQ(heard->prompt(), text);
    }
}

TEST(Intervals, EverySizeIsEquallyLikely)
{
    // In two octaves of C major a minor 2nd has far fewer pairs than a major 2nd, yet it must
    // come up about as often.
    IntervalsGame game;
    game.setOptions(intervalOptions(true, 0));
    game.seed(2024);
    std::map<long, int> bySize;
    // The box has 14 neighbouring steps, 4 of them minor 2nds and 10 major 2nds, so drawing pairs
    // evenly would favour the major 2nd by 2.5 to 1. Drawing the size evenly gives 6000 / 12 = 500
    // of each, and the check accepts 380 to 620.
    constexpr int kQuestions = 6000;
    for (int i = 0; i < kQuestions; ++i) {
        const Question q = game.nextQuestion(cMajor(48, 72));
        ++bySize[static_cast<long>(q.notes[1].midi - q.notes[0].midi)];
    }
    EXPECT_EQ(bySize.size(), 12u);
    for (const auto& [size, count] : bySize)
        EXPECT_NEAR(count, kQuestions / 12, 120) << IntervalsGame::intervalName(size);
}

TEST(Intervals, NamesOfSizes)
{
    // Sizes are counted in semitones, from 1 up to 12 for the octave; 0 and 13 lie just outside.
    EXPECT_EQ(IntervalsGame::intervalName(1), "minor 2nd");
    EXPECT_EQ(IntervalsGame::intervalName(6), "tritone");
    EXPECT_EQ(IntervalsGame::intervalName(12), "octave");
    EXPECT_EQ(IntervalsGame::intervalName(0), "");
    EXPECT_EQ(IntervalsGame::intervalName(13), "");
}
