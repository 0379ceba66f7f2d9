/*
 * Checks how the melodies game picks a tune and moves it by whole octaves into the range of the
 * instrument, and how the prompt tells the player about the move. Three small tunes, one high, one
 * low and one wider than the range, are handed to the factory, and the scope passed to
 * nextQuestion supplies the range.
 */
#include "games/melodiesgame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Throws if the text yields no tune, so a typing error in the ABC shows at once.
Melody tune(const std::string& id, const std::string& abcText)
{
    return {id, abc::parse(abcText).tunes.at(0)};
}

// As MIDI numbers the three tunes span 72 to 79, 55 to 62 and 36 to 96.
const Melody kHigh = tune("user:1", "X:1\nT:High\nK:C\nc d e f g|]\n");  // C5..G5
const Melody kLow = tune("user:2", "X:2\nT:Low\nK:G\nG, A, B, C D|]\n"); // G3..D4
const Melody kWide = tune("user:3", "X:3\nT:Wide\nK:C\nC,, c''|]\n");    // C2..C7

} // namespace

TEST(MelodiesGame, TunesAreMovedByOctavesToFitTheInstrument)
{
    EXPECT_EQ(MelodiesGame::place(kHigh.tune, 40, 76), (std::pair{-12, true}));
    const auto [shift, fits] = MelodiesGame::place(kWide.tune, 40, 76);
    EXPECT_FALSE(fits);
    // Unmoved, 36 to 96 lies 4 below and 20 above the range; an octave down it is 16 below and 8
    // above, 24 either way. The middle, 54 against 66, is then nearer to 58.
    EXPECT_EQ(shift, -12) << "as much outside either way, but nearer the middle";
    EXPECT_EQ(MelodiesGame::place(abc::Tune{}, 40, 76), (std::pair{0, false}));

    GameOptions o;
    o.melodyTune = "user:1";
    auto game = makeGame(GameMode::Melodies, o, {kHigh, kLow});
    const Question q = game->nextQuestion({0, music::ScaleType::Major, 40, 76, "the guitar"});
    EXPECT_EQ(q.notes.front().midi, 60) << "C5 played as C4";
    EXPECT_EQ(q.keySignature, 0);
    EXPECT_EQ(game->prompt(), "Play High (in C major), an octave lower to fit the guitar")
        << "moved, it says so";
    game->nextQuestion({0, music::ScaleType::Major, 28, 52, "the bass guitar"});
    // Two octaves down the top note would be 55, still above 52; three give 36 to 43.
    EXPECT_EQ(game->prompt(), "Play High (in C major), three octaves lower to fit the bass guitar");
}

TEST(MelodiesGame, RandomTunesAlternateAndAWideOneSaysSo)
{
    auto game = makeGame(GameMode::Melodies, GameOptions{}, {kHigh, kLow, kWide});
    std::string last;
    std::set<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        game->nextQuestion({0, music::ScaleType::Major, 40, 76});
        EXPECT_NE(game->prompt(), last) << "two fitting tunes alternate";
        last = game->prompt();
        seen.insert(last);
    }
    // The wide tune never turns up, because a random choice keeps to tunes that fit.
    EXPECT_EQ(seen, (std::set<std::string>{"Play High (in C major), an octave lower to fit the "
                                           "instrument",
                                           "Play Low (in G major)"}));

    GameOptions o;
    // A tune chosen by its id is played even when no octave makes it fit.
    o.melodyTune = "user:3";
    auto wide = makeGame(GameMode::Melodies, o, {kHigh, kWide});
    wide->nextQuestion({0, music::ScaleType::Major, 40, 76});
    EXPECT_EQ(wide->prompt(), "Play Wide (in C major), an octave lower, which still goes outside "
                              "the range of the instrument");
    o.melodyTune = "user:9";
    auto gone = makeGame(GameMode::Melodies, o, {kHigh});
    gone->nextQuestion({0, music::ScaleType::Major, 40, 76});
    EXPECT_EQ(gone->prompt(), "Play High (in C major), an octave lower to fit the instrument")
        << "a deleted tune falls back to a random one";
    auto none = makeGame(GameMode::Melodies, GameOptions{}, {});
    // Creating the game without tunes works; asking for a question is what fails.
    EXPECT_THROW(none->nextQuestion({0, music::ScaleType::Major, 40, 76}), std::runtime_error);
}
