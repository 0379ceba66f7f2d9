#include "games/gamemode.h"

namespace {

constexpr std::array<const char*, kGameModeCount> kNames = {
    "Random notes", "Ear training", "Intervals", "Scales",         "Chords",
    "Melodies",     "Echo",         "Note hunt", "Key signatures", "Step by step",
};

} // namespace

const std::array<GameModeChoice, kGameModeCount>& gameModeChoices()
{
    // Modes whose games are still being written are listed but not offered yet.
    static const std::array<GameModeChoice, kGameModeCount> choices = {{
        {GameMode::RandomNotes, true},
        {GameMode::StepByStep, false},
        {GameMode::EarTraining, true},
        {GameMode::Echo, false},
        {GameMode::Intervals, true},
        {GameMode::KeySignatures, false},
        {GameMode::Scales, false},
        {GameMode::Chords, false},
        {GameMode::NoteHunt, true},
        {GameMode::Melodies, false},
    }};
    return choices;
}

std::string gameModeName(GameMode mode)
{
    return kNames[static_cast<std::size_t>(gameModeFromStored(static_cast<int>(mode)))];
}

std::string gameModeChoiceText(const GameModeChoice& choice)
{
    return gameModeName(choice.mode) + (choice.available ? "" : " (coming soon)");
}

GameMode gameModeFromStored(int stored)
{
    return stored >= 0 && stored < kGameModeCount ? static_cast<GameMode>(stored) : GameMode::RandomNotes;
}
