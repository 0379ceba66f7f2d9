/*
 * Runs the shared answer logic of Game on questions the tests script themselves, so that no real
 * mode or randomness is involved. A test fills in the next question, has the game fetch it with
 * nextQuestion, then feeds notes as MIDI numbers and compares the result of each one. Position,
 * wrong count and the sounding note carry over from call to call, so the order of the steps is
 * part of each test. The last tests cover the fretboard guide, the scale map of a scope, and the
 * mode list with its factory.
 */
#include "games/game.h"

#include <gtest/gtest.h>

#include <stdexcept>

using music::noteFromMidi;

namespace {

// A game that asks whatever question the test sets up.
class ScriptedGame : public Game
{
public:
    Question next;
    bool restart = false;
    bool fail = false;

    bool restartsAfterWrong() const override { return restart; }

protected:
    // The scope is ignored and a copy of the scripted question is returned, so a test can ask the
    // same one again even after the game has reordered or moved the notes of its own copy.
    Question makeQuestion(const QuestionScope&) override
    {
        if (fail)
            throw std::runtime_error("No notes in range for this scale/key");
        return next;
    }
};

Question notesQuestion(std::initializer_list<long> midis)
{
    Question q;
    for (const long m : midis)
        q.notes.push_back(noteFromMidi(m, 0));
    return q;
}

music::Note note(long midi)
{
    return noteFromMidi(midi, 0);
}

const QuestionScope kScope{0, music::ScaleType::Major, 60, 72};

using R = AnswerResult;

struct Step
{
    long midi;
    AnswerResult expected;
};

// Uses EXPECT, so a mismatch doesn't stop the sequence; later steps may then fail as a
// consequence, and the first reported step is the one to look at.
void play(Game& game, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(game.answer(note(steps[i].midi)), steps[i].expected)
            << "step " << i << ", MIDI " << steps[i].midi;
}

// Keeps the arguments of the latest setBox call. The text from where starts with a space because
// it is joined straight onto the note name, as in "C" and " on the A string".
class FakeGuide : public BoxGuide
{
public:
    int calls = 0;
    int low = 0, high = 0, key = 0;
    std::vector<std::int64_t> notes;

    void setBox(int lowNote, int highNote, const std::vector<std::int64_t>& scaleNotes,
                int keySignature, std::uint32_t) override
    {
        ++calls;
        low = lowNote;
        high = highNote;
        notes = scaleNotes;
        key = keySignature;
    }
    std::string where(std::int64_t midi) const override
    {
        return midi == 60 ? " on the A string" : "";
    }
};

} // namespace

TEST(Game, NoQuestionOrAnsweredQuestionIgnoresEverything)
{
    ScriptedGame game;
    EXPECT_EQ(game.answer(note(60)), R::Ignored);
    EXPECT_EQ(game.prompt(), "");
    EXPECT_FALSE(game.expectedNote());

    game.next = notesQuestion({60});
    game.nextQuestion(kScope);
    EXPECT_EQ(game.prompt(), "Play C4");
    EXPECT_TRUE(game.isPromptJustTheNote());
    // 62 is not in the question, yet it is ignored rather than wrong, because 60 has already
    // completed it.
    play(game, {{60, R::Completed}, {62, R::Ignored}});
    EXPECT_TRUE(game.isAnswered());
    EXPECT_EQ(game.prompt(), "") << "an answered question has no prompt";
}

TEST(Game, ANoteStillSoundingFromTheLastQuestionIsHeldOverUntilReleased)
{
    ScriptedGame game;
    game.next = notesQuestion({60});
    game.nextQuestion(kScope);
    play(game, {{60, R::Completed}});

    game.next = notesQuestion({60, 64});
    game.nextQuestion(kScope);
    EXPECT_TRUE(game.wasPreviousAnswered());
    EXPECT_TRUE(game.isHeldOver(60));
    // 60 is the first note expected here, but it is still the sound that answered the previous
    // question, so it earns nothing until it is released.
    play(game, {{60, R::Ignored}, {60, R::Ignored}});

    game.releaseHeldNote(); // a carried-over note is forgotten once it ends
    EXPECT_FALSE(game.isHeldOver(60));
    play(game, {{60, R::Right}, {60, R::Ignored}}); // held: the same attack again

    game.releaseHeldNote();
    EXPECT_TRUE(game.isHeldOver(60)) << "released, but 64 is expected now";
    // 60 was right a moment ago and is no longer expected. Played again, it is ignored instead of
    // counted as wrong.
    play(game, {{60, R::Ignored}, {64, R::Completed}});
}

TEST(Game, AFreshAttackOfTheSamePitchCountsWhenItIsExpectedNext)
{
    ScriptedGame game;
    game.next = notesQuestion({60, 60, 62});
    game.nextQuestion(kScope);
    // The second 60 of the question needs its own attack. Without the release in between, one long
    // note would answer both.
    play(game, {{60, R::Right}, {60, R::Ignored}});
    game.releaseHeldNote();
    EXPECT_FALSE(game.isHeldOver(60));
    play(game, {{60, R::Right}, {62, R::Completed}});
}

TEST(Game, RepeatedWrongNotesCountOnce)
{
    ScriptedGame game;
    game.next = notesQuestion({60, 62, 64});
    game.nextQuestion(kScope);
    play(game, {{61, R::Wrong}, {61, R::Ignored}, {61, R::Ignored}});
    EXPECT_EQ(game.wrongCount(), 1);
    // Only the latest wrong note is remembered: 61 counts once, 63 makes two, and 61 after 63
    // counts again, which makes three.
    play(game, {{63, R::Wrong}, {61, R::Wrong}}); // another wrong note in between
    EXPECT_EQ(game.wrongCount(), 3);

    // A right note clears the memory of the last wrong one.
    game.nextQuestion(kScope);
    play(game, {{69, R::Wrong}, {60, R::Right}, {69, R::Wrong}});
    // nextQuestion has cleared the earlier three, and 69 counts on both sides of the right note.
    EXPECT_EQ(game.wrongCount(), 2);
    EXPECT_EQ(game.position(), 1u);
}

TEST(Game, AnyOrderAcceptsTheNotesInAnyOrderAndIgnoresOctaves)
{
    ScriptedGame game;
    // The same C in three octaves. 84 and 36 are also C but not in the question, so they are
    // ignored, while 61 is another pitch class and counts as wrong.
    game.next = notesQuestion({48, 60, 72});
    game.next.anyOrder = true;
    game.nextQuestion(kScope);
    EXPECT_TRUE(game.isExpected(72));
    EXPECT_TRUE(game.isExpected(48));
    EXPECT_FALSE(game.isExpected(84));
    play(game, {{72, R::Right},
                {72, R::Ignored},
                {84, R::Ignored},
                {36, R::Ignored},
                {61, R::Wrong},
                {60, R::Right}});
    game.releaseHeldNote();
    // 60 is a fresh attack now but was already found, so it can't stand in for 48, the one note
    // left.
    play(game, {{60, R::Ignored}, {48, R::Completed}});
    // Found notes move to the front, in the order found.
    EXPECT_EQ(game.question()->notes[0].midi, 72);
    EXPECT_EQ(game.question()->notes[1].midi, 60);
    EXPECT_EQ(game.wrongCount(), 1);
}

TEST(Game, AnyOctaveMovesTheExpectedNoteToTheOctavePlayed)
{
    ScriptedGame game;
    game.next = notesQuestion({60, 64});
    game.next.anyOctave = true;
    game.nextQuestion(kScope);
    EXPECT_TRUE(game.isExpected(36));
    play(game, {{61, R::Wrong}, {84, R::Right}});
    // The question itself is rewritten to what was played, C4 becoming C6, and octave and
    // frequency must follow the MIDI number.
    const auto& moved = game.question()->notes[0];
    EXPECT_EQ(moved.midi, 84);
    EXPECT_EQ(moved.octave, 6);
    EXPECT_DOUBLE_EQ(moved.frequency, noteFromMidi(84, 0).frequency);
    // 40 is two octaves below 64, so it matches and completes the question.
    play(game, {{40, R::Completed}});
}

TEST(Game, RestartingAfterAWrongNoteKeepsTheFurthestPosition)
{
    ScriptedGame game;
    game.restart = true;
    game.next = notesQuestion({60, 62, 64});
    game.nextQuestion(kScope);
    play(game, {{60, R::Right}, {62, R::Right}, {65, R::Wrong}});
    EXPECT_EQ(game.position(), 0u);
    EXPECT_EQ(game.furthestPosition(), 2u);
    // The wrong note goes on sounding: it must not count against the restarted question.
    play(game, {{65, R::Ignored}, {60, R::Right}});
}

TEST(Game, AFailedQuestionLeavesTheGameResetWithoutAQuestion)
{
    ScriptedGame game;
    game.next = notesQuestion({60});
    game.nextQuestion(kScope);
    game.answer(note(61));
    game.fail = true;
    // The old question, its wrong count and the scale map must all be gone even though
    // makeQuestion throws; otherwise answers would go on counting against a stale question.
    EXPECT_THROW(game.nextQuestion(kScope), std::runtime_error);
    EXPECT_FALSE(game.question());
    EXPECT_EQ(game.wrongCount(), 0);
    EXPECT_FALSE(game.scopeScaleMap());
}

TEST(Game, TheFretboardGuidePlacesTheBoxAndNamesWhere)
{
    ScriptedGame game;
    game.next = notesQuestion({60});
    auto guide = std::make_unique<FakeGuide>();
    // The game takes ownership of the guide below, so this plain pointer is good only while the
    // game keeps it.
    FakeGuide* seen = guide.get();
    game.setFretboard(std::move(guide));
    game.nextQuestion({-1, music::ScaleType::Major, 57, 62});
    EXPECT_EQ(seen->calls, 1);
    EXPECT_EQ(seen->low, 57);
    EXPECT_EQ(seen->high, 62);
    EXPECT_EQ(seen->key, -1);
    // One flat in major is F major; between 57 and 62, both ends included, that leaves out 59 and
    // 61.
    EXPECT_EQ(seen->notes, (std::vector<std::int64_t>{57, 58, 60, 62}));

    // With a guide the name drops its octave, since the place on the string tells it; without one,
    // "C4" returns.
    EXPECT_EQ(game.noteName(note(60)), "C");
    EXPECT_EQ(game.describeNote(note(60)), "C on the A string");
    EXPECT_EQ(game.prompt(), "Play C on the A string");
    EXPECT_FALSE(game.isPromptJustTheNote());

    game.setFretboard(nullptr);
    EXPECT_EQ(game.describeNote(note(60)), "C4");
}

TEST(Game, ScaleMapsOfTheScope)
{
    const ScaleMap map = Game::scaleMapOf({-1, music::ScaleType::Dorian, 55, 60});
    EXPECT_EQ(map.notes, (std::vector<std::int64_t>{55, 57, 58, 60}));
    // Dorian starts on the second degree of the major scale with the same signature: one flat is F
    // major, so the tonic is G.
    EXPECT_EQ(map.tonicPitchClass, 7); // G Dorian
    EXPECT_EQ(map.keySignature, -1);
    EXPECT_EQ(map.scale, music::ScaleType::Dorian);
}

TEST(Game, ModesAndTheFactory)
{
    EXPECT_EQ(gameModeFromStored(7), GameMode::NoteHunt);
    EXPECT_EQ(gameModeFromStored(10), GameMode::Rhythm);
    // Stored numbers that name no mode, above or below the range, fall back to random notes.
    EXPECT_EQ(gameModeFromStored(11), GameMode::RandomNotes);
    EXPECT_EQ(gameModeFromStored(-1), GameMode::RandomNotes);
    EXPECT_EQ(gameModeName(GameMode::KeySignatures), "Key signatures");

    std::vector<std::string> listed;
    for (const auto& choice : gameModeChoices())
        listed.push_back(gameModeName(choice.mode));
    EXPECT_EQ(listed, (std::vector<std::string>{"Random notes", "Step by step", "Ear training",
                                                "Echo", "Intervals", "Key signatures", "Scales",
                                                "Chords", "Note hunt", "Melodies", "Rhythm"}));
    EXPECT_EQ(gameModeChoiceText({GameMode::Echo, false}), "Echo (coming soon)");

    // Every mode offered in the chooser has a game.
    for (const auto& choice : gameModeChoices())
        EXPECT_EQ(makeGame(choice.mode, {}) != nullptr, choice.available)
            << gameModeName(choice.mode);
    // An unknown mode gives a null game, not an exception.
    EXPECT_EQ(makeGame(static_cast<GameMode>(42), {}), nullptr);
}
