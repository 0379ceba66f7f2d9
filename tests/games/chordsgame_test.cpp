/*
 * Asks chord questions of a game built by makeGame and checks the notes, the prompt, the result of
 * each answer and how many notes are shown. Each test sets its options, asks for a question inside
 * a box of MIDI notes and, where it plays, answers note by note in the order asked. The tests that
 * draw many random questions fix the seed first, so a failure can be repeated.
 */
#include "games/chordsgame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using R = AnswerResult;
using Notes = std::vector<std::int64_t>;

// Both ends belong to the box: 64 to 71 holds E G B with E and B on its edges. The 0 is the key
// signature, without sharps or flats.
QuestionScope cMajor(int low, int high)
{
    return {0, music::ScaleType::Major, low, high};
}

// As the tests below show, kind 0 asks triads and 2 mixes them with sevenths; progression 0 asks
// single chords, 1 picks a progression at random and 3 is ii-V-I.
GameOptions chordOptions(int kind, bool upAndDown, int progression, bool hidden = false)
{
    GameOptions o;
    o.chordKind = kind;
    o.chordUpAndDown = upAndDown;
    o.chordProgression = progression;
    o.chordNotesHidden = hidden;
    return o;
}

Notes midiOf(const Question& q)
{
    Notes notes;
    for (const auto& n : q.notes)
        notes.push_back(n.midi);
    return notes;
}

// Releasing first makes each call a fresh attack; otherwise a note equal to the one still held
// would be ignored.
R play(Game& game, std::int64_t midi)
{
    game.releaseHeldNote();
    return game.answer(music::noteFromMidi(static_cast<long>(midi), 0));
}

} // namespace

TEST(ChordsGame, ASingleChordIsNamedAndPlayedUpAndBackDown)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, true, 0));
    // E G B is the only triad wholly inside E4..B4.
    const Question q = game->nextQuestion(cMajor(64, 71));
    EXPECT_EQ(midiOf(q), (Notes{64, 67, 71, 67, 64}));
    EXPECT_EQ(game->prompt(), "Play Em (iii): E G B G E");
    EXPECT_EQ(play(*game, 64), R::Right);
    EXPECT_EQ(play(*game, 67), R::Right);
    EXPECT_EQ(game->playedFrom(), 0u);
    EXPECT_EQ(play(*game, 71), R::Right);
    EXPECT_EQ(game->playedFrom(), 2u) << "past the top only the way down is shown";
    // A wrong note does not send the player back: 67 is still the next note expected.
    EXPECT_EQ(play(*game, 65), R::Wrong);
    EXPECT_EQ(play(*game, 67), R::Right);
    EXPECT_EQ(play(*game, 64), R::Completed);
}

TEST(ChordsGame, SingleChordsChangeTheirRootWhileAnotherIsThere)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, false, 0));
    game->seed(3);
    std::int64_t lastRoot = -1;
    for (int i = 0; i < 40; ++i) {
        const Question q = game->nextQuestion(cMajor(60, 72));
        // Roots are compared by pitch class, so the same chord an octave away would count as a
        // repeat. In the first round -1 % 12 is -1, which no root can equal.
        EXPECT_NE(q.notes.front().midi % 12, lastRoot % 12) << "question " << i;
        lastRoot = q.notes.front().midi;
    }
    // A box holding a single triad asks it every time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(midiOf(game->nextQuestion(cMajor(60, 67))), (Notes{60, 64, 67}));
}

TEST(ChordsGame, TriadsAndSeventhsComeAboutEquallyOften)
{
    auto game = makeGame(GameMode::Chords, chordOptions(2, false, 0));
    game->seed(11);
    int sevenths = 0;
    constexpr int kQuestions = 400;
    for (int i = 0; i < kQuestions; ++i)
        sevenths += game->nextQuestion(cMajor(48, 74)).notes.size() == 4;
    // A seventh chord has four notes and adds 1 to the count, so of 400 questions more than 160
    // and fewer than 240 must be sevenths.
    EXPECT_GT(sevenths, kQuestions * 4 / 10);
    EXPECT_LT(sevenths, kQuestions * 6 / 10);
}

TEST(ChordsGame, AProgressionIsVoicedCloseToEachChordBefore)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, false, 3));
    const Question q = game->nextQuestion(cMajor(60, 72));
    // ii wholly in the box; V may not start on A4 and starts nearest D4 (G4 B4 D5 reaches
    // above the box, as no G chord fits in it); I is the one C chord wholly inside.
    EXPECT_EQ(midiOf(q), (Notes{62, 65, 69, 67, 71, 74, 60, 64, 67}));
    EXPECT_EQ(game->prompt(), "Play ii\u2013V\u2013I: Dm G C");
}

TEST(ChordsGame, HiddenNotesShowEachChordsFirstNoteUntilItIsPlayed)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, false, 3, true));
    game->nextQuestion(cMajor(60, 72));
    EXPECT_EQ(game->visibleNoteCount(), 1u);
    EXPECT_EQ(game->prompt(), "Play ii\u2013V\u2013I in C Major, each chord from the note shown");
    play(*game, 62);
    play(*game, 65);
    // Two notes played and still two shown: the third note of the chord stays hidden until it is
    // played.
    EXPECT_EQ(game->visibleNoteCount(), 2u);
    play(*game, 69);
    EXPECT_EQ(game->visibleNoteCount(), 4u)
        << "the next chord's first note comes with the last of this one";
    // Three notes are already played; these five and the last 67 make up the nine of the three
    // chords.
    for (const std::int64_t midi : {67, 71, 74, 60, 64})
        play(*game, midi);
    EXPECT_EQ(play(*game, 67), R::Completed);
    EXPECT_EQ(game->visibleNoteCount(), 9u);
    EXPECT_EQ(game->prompt(), "That was ii\u2013V\u2013I: Dm G C");
}

TEST(ChordsGame, ARandomProgressionIsNeverTheSameTwiceRunning)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, false, 1));
    game->seed(5);
    std::string last;
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        game->nextQuestion(cMajor(48, 76));
        // The text before the colon, such as "Play ii–V–I", tells progressions apart without
        // regard to the key's chord names.
        const std::string numerals = game->prompt().substr(0, game->prompt().find(':'));
        EXPECT_NE(numerals, last);
        last = numerals;
        seen.insert(numerals);
    }
    // Sixty draws must bring up every progression at least once, which also needs each one to have
    // its own numerals.
    EXPECT_EQ(seen.size(), ChordsGame::progressions().size());
}

TEST(ChordsGame, ABoxWithNoChordOfTheWantedDegreeIsReported)
{
    auto game = makeGame(GameMode::Chords, chordOptions(0, false, 0));
    // 61 is C sharp, outside C major, so the box holds no note of the scale at all.
    EXPECT_THROW(game->nextQuestion(cMajor(61, 61)), std::runtime_error);
    EXPECT_FALSE(game->question());
}
