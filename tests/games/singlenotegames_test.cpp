/*
 * Checks random notes, ear training and note hunt: what they draw from a scope, and what the staff
 * and the prompt reveal as answers come in. Many scopes are cut down to one or two possible notes,
 * which makes the outcome certain without knowing the random sequence. Answers go through answer,
 * whose result tells a wrong or ignored note from one that moves the question on or completes it.
 */
#include "games/singlenotegames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using R = AnswerResult;

// Spelled for a key without sharps or flats. Answers are matched by pitch, so note(63) completes a
// question spelled Eb.
music::Note note(long midi)
{
    return music::noteFromMidi(midi, 0);
}

QuestionScope cMajor(int low, int high)
{
    return {0, music::ScaleType::Major, low, high};
}

} // namespace

TEST(RandomNotes, AsksScaleNotesAndKeepsTheLastThreeAway)
{
    // Four scale notes in the range: the fifth question must repeat the first one's note.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        RandomNotesGame game;
        game.seed(seed);
        std::vector<std::int64_t> asked;
        for (int i = 0; i < 8; ++i)
            asked.push_back(game.nextQuestion(cMajor(60, 65)).notes.at(0).midi);
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_TRUE(asked[i] == 60 || asked[i] == 62 || asked[i] == 64 || asked[i] == 65);
            if (i >= 4) {
                // With the last three notes barred and four in the range, one candidate is left.
                // From the fifth question on the order therefore repeats every four questions.
                EXPECT_EQ(asked[i], asked[i - 4]) << "seed " << seed << ", question " << i;
            }
        }
    }
}

TEST(RandomNotes, PromptsWithTheNoteSpelledInTheKey)
{
    RandomNotesGame game;
    const QuestionScope eFlatMajor{-3, music::ScaleType::Major, 63, 63};
    const Question q = game.nextQuestion(eFlatMajor);
    EXPECT_EQ(q.notes.at(0).name, "Eb");
    EXPECT_FALSE(q.playNotes || q.anyOrder || q.anyOctave);
    EXPECT_EQ(game.prompt(), "Play Eb4");
    EXPECT_TRUE(game.isPromptJustTheNote());
    // The map is limited to the box, here a single note, rather than showing the whole scale.
    EXPECT_EQ(game.scaleMap()->notes, std::vector<std::int64_t>{63});
    EXPECT_EQ(game.answer(note(63)), R::Completed);
}

TEST(RandomNotes, AnEmptyScopeAsksNothing)
{
    RandomNotesGame game;
    EXPECT_THROW(game.nextQuestion(cMajor(61, 61)), std::runtime_error);
    // A failed draw leaves no question behind.
    EXPECT_FALSE(game.question());
}

TEST(EarTraining, RevealsTheNoteAfterTheSetNumberOfWrongAnswers)
{
    GameOptions options;
    options.revealAfterWrong = 2;
    auto game = makeGame(GameMode::EarTraining, options);
    const Question q = game->nextQuestion(cMajor(64, 64));
    EXPECT_TRUE(q.playNotes);
    EXPECT_EQ(game->visibleNoteCount(), 0u);
    EXPECT_EQ(game->prompt(), "Play the note you hear");
    EXPECT_EQ(game->answer(note(60)), R::Wrong);
    EXPECT_EQ(game->visibleNoteCount(), 0u) << "one wrong note of two";
    EXPECT_EQ(game->answer(note(62)), R::Wrong);
    // The second wrong answer reaches the limit of 2: the note appears and the prompt names it,
    // but it must still be played.
    EXPECT_EQ(game->visibleNoteCount(), 1u);
    EXPECT_EQ(game->prompt(), "Play E4");
    EXPECT_EQ(game->answer(note(64)), R::Completed);
    EXPECT_EQ(game->prompt(), "That was E4");
}

TEST(EarTraining, WithZeroTheNoteShowsOnlyOncePlayedRight)
{
    GameOptions options;
    // Zero turns the reveal off, so even five wrong notes keep the note hidden.
    options.revealAfterWrong = 0;
    auto game = makeGame(GameMode::EarTraining, options);
    game->nextQuestion(cMajor(67, 67));
    for (const long wrong : {60, 62, 64, 65, 69})
        game->answer(note(wrong));
    EXPECT_EQ(game->wrongCount(), 5);
    EXPECT_EQ(game->visibleNoteCount(), 0u);
    EXPECT_FALSE(game->isPromptJustTheNote());
    game->answer(note(67));
    EXPECT_EQ(game->visibleNoteCount(), 1u);
    EXPECT_EQ(game->prompt(), "That was G4");
}

TEST(NoteHunt, AsksOnlyPitchClassesThatRepeatInTheRange)
{
    struct Case
    {
        const char* label;
        QuestionScope scope;
        std::vector<int> choices;
    };
    // Pitch classes count from C = 0. In 40..53 just E (40, 52) and F (41, 53) occur twice, so the
    // others are dropped. In 60..67 nothing occurs twice, and then all the scale notes stay
    // available.
    const Case cases[] = {
        {"E2 to F3", cMajor(40, 53), {4, 5}},
        {"less than an octave", cMajor(60, 67), {0, 2, 4, 5, 7}},
        {"two octaves", cMajor(48, 72), {0, 2, 4, 5, 7, 9, 11}},
        {"no scale note", cMajor(61, 61), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteHuntGame::pitchClassChoices(c.scope), c.choices) << c.label;
}

TEST(NoteHunt, NeverAsksTheSamePitchClassTwiceInARow)
{
    NoteHuntGame game;
    game.seed(5);
    std::set<std::string> asked;
    std::string previous;
    for (int i = 0; i < 40; ++i) {
        const Question q = game.nextQuestion(cMajor(40, 53));
        ASSERT_EQ(q.notes.size(), 2u);
        // With E and F as the two choices, barring the last one makes them alternate.
        EXPECT_NE(q.notes[0].name, previous);
        previous = q.notes[0].name;
        asked.insert(previous);
    }
    EXPECT_EQ(asked, (std::set<std::string>{"E", "F"}));

    // One choice: asked every time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game.nextQuestion(cMajor(60, 61)).notes.at(0).name, "C");
    EXPECT_EQ(game.prompt(), "Find the only C");
    EXPECT_THROW(game.nextQuestion(cMajor(61, 61)), std::runtime_error);
}

TEST(NoteHunt, FindsEveryOctaveInAnyOrder)
{
    NoteHuntGame game;
    game.seed(11);
    Question q = game.nextQuestion(cMajor(40, 53));
    // The first draw may be F; the second must then be E.
    if (q.notes[0].name != "E")
        q = game.nextQuestion(cMajor(40, 53)); // never the same pitch class twice
    EXPECT_TRUE(q.anyOrder);
    EXPECT_EQ(game.visibleNoteCount(), 0u);
    EXPECT_EQ(game.prompt(), "Find every E: 0 of 2 found");
    EXPECT_EQ(game.answer(note(52)), R::Right);
    EXPECT_EQ(game.visibleNoteCount(), 1u);
    // The note found moves to the front of the question, because the staff shows the notes from
    // the front up to the visible count. Without the move, finding 52 first would show 40.
    EXPECT_EQ(game.question()->notes[0].midi, 52);
    EXPECT_EQ(game.prompt(), "Find every E: 1 of 2 found");
    // 64 is an E above the box, so it is neither wrong nor counted as the second find.
    EXPECT_EQ(game.answer(note(64)), R::Ignored) << "an octave already found";
    EXPECT_EQ(game.answer(note(41)), R::Wrong);
    EXPECT_EQ(game.answer(note(40)), R::Completed);
    EXPECT_EQ(game.visibleNoteCount(), 2u);
    EXPECT_EQ(game.prompt(), "Found every E: all 2");
}

TEST(NoteHunt, ASingleOctaveIsFoundOnce)
{
    NoteHuntGame game;
    game.nextQuestion(cMajor(60, 60));
    EXPECT_EQ(game.prompt(), "Find the only C");
    EXPECT_EQ(game.answer(note(60)), R::Completed);
    EXPECT_EQ(game.prompt(), "Found the only C");
}
