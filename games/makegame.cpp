/*
 * Creates the game object for a mode, applies the options to it and hands sole ownership to the
 * caller. It is the one place here that ties the mode numbers to the concrete classes.
 */
#include "games/chordsgame.h"
#include "games/echogame.h"
#include "games/game.h"
#include "games/intervalsgame.h"
#include "games/keysignaturesgame.h"
#include "games/melodiesgame.h"
#include "games/rhythmgame.h"
#include "games/scalesgame.h"
#include "games/singlenotegames.h"
#include "games/stepbystepgame.h"

std::unique_ptr<Game> makeGame(GameMode mode, const GameOptions& options,
                               std::vector<Melody> library)
{
    std::unique_ptr<Game> game;
    switch (mode) {
    case GameMode::RandomNotes:
        game = std::make_unique<RandomNotesGame>();
        break;
    case GameMode::EarTraining:
        game = std::make_unique<EarTrainingGame>();
        break;
    case GameMode::Intervals:
        game = std::make_unique<IntervalsGame>();
        break;
    case GameMode::Scales:
        game = std::make_unique<ScalesGame>();
        break;
    case GameMode::Chords:
        game = std::make_unique<ChordsGame>();
        break;
    case GameMode::Echo:
        game = std::make_unique<EchoGame>();
        break;
    case GameMode::Melodies:
        // Only this mode takes the library; for the others it is discarded on return. An empty
        // library still yields a game, which throws when asked for a question.
        game = std::make_unique<MelodiesGame>(std::move(library));
        break;
    case GameMode::KeySignatures:
        game = std::make_unique<KeySignaturesGame>();
        break;
    case GameMode::NoteHunt:
        game = std::make_unique<NoteHuntGame>();
        break;
    case GameMode::StepByStep:
        game = std::make_unique<StepByStepGame>();
        break;
    case GameMode::Rhythm:
        game = std::make_unique<RhythmGame>();
        break;
    default:
        return nullptr; // no game of this mode yet
    }
    // setOptions is virtual and runs once the object is complete, so the mode's own override is
    // reached; until then its members hold their defaults.
    game->setOptions(options);
    return game;
}
