#pragma once

// What each game mode uses of the setup around it: the window, the high scores and the
// progress kept ask here instead of naming modes.

#include "games/gamemode.h"
#include "games/gameoptions.h"

struct GameModeUse
{
    // The key, scale and box chosen (Key signatures and Melodies choose their own).
    bool preset = true;
    // The scale's notes shown beside the question while practice is endless.
    bool scaleMap = false;
    // Plays the tunes of the melody library.
    bool melodyLibrary = false;
    // Offered as a scored session (Step by step has its own goal, its levels).
    bool scoredSessions = true;
    // Always played in time (Rhythm), whatever the In time switch says.
    bool alwaysInTime = false;
};

const GameModeUse& gameModeUse(GameMode mode);
// The mode that practises a tune chosen from the melody library.
GameMode modePlayingTunes();

// Questions come from the instrument's whole range instead of the box.
bool asksWholeInstrument(GameMode mode, const GameOptions& options);
