/*
 * Keeps one table of what each game mode uses, and answers the questions about modes from it. The
 * table starts from the GameModeUse defaults and only the differences are written out; it is built
 * on the first call and handed out by reference, and the other two functions read it through that
 * same lookup.
 */
#include "games/modeuse.h"

#include <array>

const GameModeUse& gameModeUse(GameMode mode)
{
    // Indexed by the mode's stored value.
    static const std::array<GameModeUse, kGameModeCount> uses = [] {
        // Filled, not brace-initialised: g++ 12 zeroes the later elements of `table{}` here.
        std::array<GameModeUse, kGameModeCount> table;
        table.fill(GameModeUse{});
        const auto at = [&](GameMode m) -> GameModeUse& {
            return table[static_cast<std::size_t>(m)];
        };
        at(GameMode::KeySignatures).preset = false;
        at(GameMode::Melodies).preset = false;
        at(GameMode::Melodies).melodyLibrary = true;
        for (const GameMode m : {GameMode::RandomNotes, GameMode::EarTraining, GameMode::Intervals,
                                 GameMode::Scales, GameMode::Echo, GameMode::StepByStep})
            at(m).scaleMap = true;
        at(GameMode::StepByStep).scoredSessions = false;
        at(GameMode::Rhythm).preset = false;
        at(GameMode::Rhythm).scoredSessions = false;
        at(GameMode::Rhythm).alwaysInTime = true;
        return table;
    }();
    return uses[static_cast<std::size_t>(gameModeFromStored(static_cast<int>(mode)))];
}

GameMode modePlayingTunes()
{
    // Stored values are tried in ascending order and the first mode with the flag wins, which with
    // the table above is Melodies.
    for (int stored = 0; stored < kGameModeCount; ++stored) {
        if (gameModeUse(static_cast<GameMode>(stored)).melodyLibrary)
            return static_cast<GameMode>(stored);
    }
    return kDefaultGameMode;
}

bool asksWholeInstrument(GameMode mode, const GameOptions& options)
{
    // KeySignatures, Melodies and Rhythm have no preset, so they take the whole range whatever the
    // options say.
    return !gameModeUse(mode).preset ||
           (mode == GameMode::NoteHunt && options.noteHuntWholeInstrument);
}
