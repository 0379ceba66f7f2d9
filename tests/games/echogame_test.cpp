/*
 * Checks the phrases that the player hears and repeats: how they grow, how far they leap and what
 * a mistake does. A phrase played back in full is the start of the next one, so the first test
 * carries each phrase over to compare it with its successor. The other tests cover a wrong note, a
 * skipped question and boxes with few notes to choose from.
 */
#include "games/echogame.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using R = AnswerResult;
using Notes = std::vector<std::int64_t>;

QuestionScope cMajor(int low, int high)
{
    return {0, music::ScaleType::Major, low, high};
}

Notes midiOf(const Question& q)
{
    Notes notes;
    for (const auto& n : q.notes)
        notes.push_back(n.midi);
    return notes;
}

// The release before each answer lets a phrase with the same pitch twice in a row be completed,
// since a held note does not count again.
void playBack(Game& game, const Question& q)
{
    for (const auto& note : q.notes) {
        game.releaseHeldNote();
        game.answer(note);
    }
}

} // namespace

TEST(EchoGame, APhrasePlayedBackComesAgainWithOneMoreNote)
{
    GameOptions o;
    o.echoStartLength = 3;
    auto game = makeGame(GameMode::Echo, o);
    game->seed(3);
    Notes before;
    // Each round must play its phrase to the end, as that is what makes the next one a note
    // longer: 3, 4, 5, then 6.
    for (std::size_t length = 3; length <= 6; ++length) {
        const Question q = game->nextQuestion(cMajor(48, 72));
        const Notes phrase = midiOf(q);
        ASSERT_EQ(phrase.size(), length);
        // This form of std::equal reads as many notes from phrase as before holds, so the size has
        // to be asserted first. In the first round before is empty and the check passes.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), phrase.begin()))
            << "the phrase so far comes first";
        for (std::size_t i = 1; i < phrase.size(); ++i)
            EXPECT_LE(std::llabs(phrase[i] - phrase[i - 1]), 7) << "within a fifth";
        EXPECT_TRUE(q.playNotes);
        EXPECT_EQ(q.noteMs, 600);
        EXPECT_EQ(game->visibleNoteCount(), 0u) << "hidden until played";
        EXPECT_EQ(game->prompt(), "Play back the " + std::to_string(length) + " notes you hear");
        playBack(*game, q);
        EXPECT_EQ(game->prompt(), "All " + std::to_string(length) + " notes played back");
        before = phrase;
    }
    // A box that leaves a note of the phrase out starts again.
    EXPECT_EQ(game->nextQuestion(cMajor(before.front(), before.front())).notes.size(), 3u);
}

TEST(EchoGame, AWrongNoteSendsThePlayerBackToTheStart)
{
    auto game = makeGame(GameMode::Echo, GameOptions{});
    const Question q = game->nextQuestion(cMajor(60, 72));
    game->answer(q.notes[0]);
    // C sharp is not in C major, so 61 differs from the expected note; 62 stands in should that
    // ever be 61.
    const long wrong = q.notes[1].midi == 61 ? 62 : 61;
    EXPECT_EQ(game->answer(music::noteFromMidi(wrong, 0)), R::Wrong);
    EXPECT_EQ(game->position(), 0u);
    EXPECT_EQ(game->prompt(), "Listen again, and play the 3 notes from the start");
    // Skipped unanswered: a new phrase of the start length.
    EXPECT_EQ(game->nextQuestion(cMajor(60, 72)).notes.size(), 3u);
}

TEST(EchoGame, SparseAndSingleNoteBoxesStillMakePhrases)
{
    const QuestionScope one{0, music::ScaleType::Major, 60, 60};
    // With no other note to move to, the note itself is the choice, so a phrase can still be
    // built.
    EXPECT_EQ(EchoGame::nextNoteChoices(one, 60), (Notes{60}));
    // A fifth below 81 is 74, which lets in D, E and G; the next note down, C at 72, is nine
    // semitones away.
    const QuestionScope pentatonic{0, music::ScaleType::MajorPentatonic, 60, 81};
    // From A5 (81), the notes a fifth or less away, not A5 itself.
    EXPECT_EQ(EchoGame::nextNoteChoices(pentatonic, 81), (Notes{74, 76, 79}));
    const QuestionScope gap{0, music::ScaleType::Major, 48, 48};
    auto game = makeGame(GameMode::Echo, GameOptions{});
    EXPECT_EQ(midiOf(game->nextQuestion(gap)), (Notes{48, 48, 48}));
}
