#pragma once

// The eleven game modes, their names, and the order the mode chooser lists them in.

#include <array>
#include <string>

enum class GameMode : int
{
    RandomNotes = 0,
    EarTraining = 1,
    Intervals = 2,
    Scales = 3,
    Chords = 4,
    Melodies = 5,
    Echo = 6,
    NoteHunt = 7,
    KeySignatures = 8,
    StepByStep = 9,
    Rhythm = 10,
};

inline constexpr int kGameModeCount = 11;
// The mode of a new player, and of a stored mode that is not one.
inline constexpr GameMode kDefaultGameMode = GameMode::RandomNotes;

struct GameModeChoice
{
    GameMode mode;
    bool available; // listed either way; an unavailable mode is disabled, "(coming soon)"
};

// The chooser's rows, in the order it lists them.
const std::array<GameModeChoice, kGameModeCount>& gameModeChoices();

std::string gameModeName(GameMode mode);

// The name as the chooser shows it: with " (coming soon)" for a mode not yet available.
std::string gameModeChoiceText(const GameModeChoice& choice);

// A stored mode outside 0..10 reads as the default mode.
GameMode gameModeFromStored(int stored);
