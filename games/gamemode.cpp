/*
 * Turns mode numbers into names and builds the chooser's rows once, on first use, asking makeGame
 * whether each mode has a game. Stored numbers pass through gameModeFromStored, which keeps them
 * within the name table.
 */
#include "games/gamemode.h"

#include "games/game.h"

namespace {

// Indexed by the enum's value, not by the chooser's order, so a new name must stand at its mode's
// number.
constexpr std::array<const char*, kGameModeCount> kNames = {
    "Random notes", "Ear training", "Intervals",      "Scales",       "Chords", "Melodies",
    "Echo",         "Note hunt",    "Key signatures", "Step by step", "Rhythm",
};

} // namespace

const std::array<GameModeChoice, kGameModeCount>& gameModeChoices()
{
    // In the chooser's order. A mode whose game is still being written (makeGame has none) is
    // listed but not offered yet.
    static const std::array<GameModeChoice, kGameModeCount> choices = [] {
        // A mode left out here would leave a zero entry, which reads as a second RandomNotes row.
        constexpr std::array<GameMode, kGameModeCount> order = {
            GameMode::RandomNotes, GameMode::StepByStep,    GameMode::EarTraining, GameMode::Echo,
            GameMode::Intervals,   GameMode::KeySignatures, GameMode::Scales,      GameMode::Chords,
            GameMode::NoteHunt,    GameMode::Melodies,      GameMode::Rhythm,
        };
        std::array<GameModeChoice, kGameModeCount> list{};
        for (std::size_t i = 0; i < order.size(); ++i)
            list[i] = {order[i], makeGame(order[i], GameOptions{}) != nullptr};
        return list;
    }();
    return choices;
}

std::string gameModeName(GameMode mode)
{
    // The range check comes first, so a value such as 11 gives the default mode's name instead of
    // reading past the table.
    return kNames[static_cast<std::size_t>(gameModeFromStored(static_cast<int>(mode)))];
}

std::string gameModeChoiceText(const GameModeChoice& choice)
{
    return gameModeName(choice.mode) + (choice.available ? "" : " (coming soon)");
}

GameMode gameModeFromStored(int stored)
{
    return stored >= 0 && stored < kGameModeCount ? static_cast<GameMode>(stored)
                                                  : kDefaultGameMode;
}
