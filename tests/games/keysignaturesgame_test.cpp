/*
 * Checks the game that shows a key signature and waits for its tonic: which signatures come up,
 * which notes are accepted and how the prompt names the key afterwards. Signatures are signed
 * counts, positive for sharps and negative for flats.
 */
#include "games/keysignaturesgame.h"

#include <gtest/gtest.h>

namespace {

using R = AnswerResult;

// A tonic of 0 asks for the major key and 1 for the minor. The limit works both ways: 1 allows -1,
// 0 and 1.
GameOptions keyOptions(int tonic, int most)
{
    GameOptions o;
    o.keySignatureTonic = tonic;
    o.keySignatureMaxAccidentals = most;
    return o;
}

// Draws questions until one has this key signature.
Question askUntil(Game& game, int keySignature,
                  QuestionScope scope = {0, music::ScaleType::Major, 40, 88})
{
    for (int i = 0; i < 500; ++i) {
        Question q = game.nextQuestion(scope);
        if (q.keySignature == keySignature)
            return q;
    }
    // ADD_FAILURE lets the function go on to return a value, which FAIL cannot do outside a void
    // function.
    ADD_FAILURE() << "never asked " << keySignature;
    return {};
}

} // namespace

TEST(KeySignaturesGame, QuestionsCycleWithoutRepeatingTheLastSignature)
{
    auto game = makeGame(GameMode::KeySignatures, keyOptions(0, 1));
    std::optional<int> last;
    for (int i = 0; i < 30; ++i) {
        const Question q = game->nextQuestion({0, music::ScaleType::Major, 40, 88});
        ASSERT_TRUE(q.keySignature);
        EXPECT_GE(*q.keySignature, -1);
        EXPECT_LE(*q.keySignature, 1);
        EXPECT_NE(q.keySignature, last);
        last = q.keySignature;
        EXPECT_EQ(game->visibleNoteCount(), 0u) << "the staff shows the signature alone";
    }
}

TEST(KeySignaturesGame, TheTonicIsPlayedInAnyOctaveAndNamedOnceAnswered)
{
    auto major = makeGame(GameMode::KeySignatures, keyOptions(0, 7));
    const Question a = askUntil(*major, 3);
    // The middle of 40..88 is 64; 69 is the first A above it, as 65 is the first F.
    EXPECT_EQ(a.notes.front().midi, 69) << "the A above the middle of 40..88";
    EXPECT_EQ(major->prompt(), "Which major key has 3 sharps? Play its tonic (root note)");
    EXPECT_EQ(major->answer(music::noteFromMidi(68, 3)), R::Wrong);
    major->releaseHeldNote();
    // 33 lies below the scope's 40 and three octaves under the shown A.
    EXPECT_EQ(major->answer(music::noteFromMidi(33, 3)), R::Completed) << "A1 counts";
    EXPECT_EQ(major->prompt(), "3 sharps: A major");
    EXPECT_EQ(major->visibleNoteCount(), 1u);
    EXPECT_EQ(askUntil(*major, -1).notes.front().midi, 65) << "F major";

    auto minor = makeGame(GameMode::KeySignatures, keyOptions(1, 7));
    askUntil(*minor, 0);
    EXPECT_EQ(minor->answer(music::noteFromMidi(93, 0)), R::Completed) << "A6 counts";
    EXPECT_EQ(minor->prompt(), "No sharps or flats: A minor");
}
