// Weak spots: a game drawing by them asks an item the player often gets wrong more often than
// the plain drawing does, while every item of the scope still comes up; with no answers yet the
// drawing is even.

#include "games/game.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Row
{
    const char* name;
    GameMode mode;
    bool GameOptions::*flag;
};

// How often each item is asked in `draws` questions of a game of the row.
std::map<int, int> drawn(const Row& row, bool weakSpots, const std::vector<weakspots::Record>& past,
                         int draws)
{
    GameOptions options;
    options.*row.flag = weakSpots;
    const auto game = makeGame(row.mode, options);
    game->seed(2024);
    game->setPastAnswers(past);
    const QuestionScope scope{0, music::ScaleType::Major, 48, 72};
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) {
        const Question q = game->nextQuestion(scope);
        std::vector<int> asked;
        for (const auto& n : q.notes)
            asked.push_back(static_cast<int>(n.midi));
        ++counts[*weakspots::itemOf(row.mode, asked)];
    }
    return counts;
}

} // namespace

TEST(WeakSpots, AnItemOftenWrongIsAskedMoreOftenAndEveryItemStillComesUp)
{
    const Row rows[] = {
        {"RandomNotes", GameMode::RandomNotes, &GameOptions::randomNotesWeakSpots},
        {"NoteHunt", GameMode::NoteHunt, &GameOptions::noteHuntWeakSpots},
        {"Intervals", GameMode::Intervals, &GameOptions::intervalsWeakSpots},
    };
    constexpr int kDraws = 3000;
    for (const Row& row : rows) {
        // The items of the scope, from a plain drawing.
        const std::map<int, int> plainFirst = drawn(row, false, {}, kDraws);
        ASSERT_GE(plainFirst.size(), 5u) << row.name;
        // Ten right answers to each, quickly; ten wrong ones, slowly, to one of them.
        const int weak = std::next(plainFirst.begin(), 2)->first;
        std::vector<weakspots::Record> past;
        for (int round = 0; round < 10; ++round)
            for (const auto& [item, count] : plainFirst)
                past.push_back({item, item != weak, item == weak ? 4000 : 1500});

        const std::map<int, int> plain = drawn(row, false, past, kDraws);
        const std::map<int, int> weighted = drawn(row, true, past, kDraws);
        EXPECT_GT(weighted.at(weak), 2 * plain.at(weak))
            << row.name << ": asked " << weighted.at(weak) << " times, plainly " << plain.at(weak);
        for (const auto& [item, count] : plainFirst)
            EXPECT_GT(weighted.count(item) ? weighted.at(item) : 0, kDraws / 100)
                << row.name << ": item " << item << " hardly comes up";

        // With no answers yet, drawing by weak spots is the plain, even drawing.
        const std::map<int, int> fresh = drawn(row, true, {}, kDraws);
        const double even = double(kDraws) / double(plainFirst.size());
        for (const auto& [item, count] : plainFirst) {
            const int got = fresh.count(item) ? fresh.at(item) : 0;
            EXPECT_NEAR(got, even, even * 0.35) << row.name << ": item " << item;
        }
    }
}

// Answers given in the game count at once: a note missed now weighs more at the next draw.
TEST(WeakSpots, AnswersGivenInTheGameCountAtOnce)
{
    GameOptions options;
    options.randomNotesWeakSpots = true;
    const auto game = makeGame(GameMode::RandomNotes, options);
    game->seed(5);
    const Question q = game->nextQuestion({0, music::ScaleType::Major, 60, 72});
    const int asked = static_cast<int>(q.notes.front().midi);
    const int other = asked == 60 ? 62 : 60;
    EXPECT_EQ(game->weakSpots().weights({asked}), game->weakSpots().weights({other}));
    game->answerTimed(AnswerResult::Wrong, 2500);
    game->answerTimed(AnswerResult::Wrong, 2500);
    EXPECT_EQ(game->weakSpots().size(), 2u);
    EXPECT_GT(game->weakSpots().weights({asked}).front(),
              game->weakSpots().weights({other}).front());
}
