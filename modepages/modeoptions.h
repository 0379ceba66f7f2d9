#pragma once

// What each mode's options row holds, and what each control reads and writes of the game's
// options: the modes say what they use; the window places their page and holds none of it.
// Pure description: the page (modeoptionspage.h) builds its controls from it.

#include "games/gamemode.h"
#include "games/gameoptions.h"

#include <QString>
#include <QStringList>

#include <vector>

// How an edited option takes effect.
enum class OptionEffect : int
{
    NewGame,      // the game starts again with it
    SameQuestion, // the question stays and is shown again (the ear-training reveal)
    Quietly,      // from the next note on (the step-by-step time limit)
};

// What a button of a mode's row asks the window to do.
enum class PageCommand : int
{
    Replay,   // play the question again
    Melodies, // the tune library
    Restart,  // the step-by-step levels from the first
};

struct OptionControl
{
    enum class Kind
    {
        Label,
        Choice,     // a combo box of `items`: its index
        Number,     // a spin box from `low` to `high`
        Switch,     // a check box: 0 or 1
        TuneChoice, // the melodies' tune chooser, filled by the window
        Button,     // a PageCommand
    };
    Kind kind = Kind::Label;
    const char* name = ""; // its object name, for tests and accessibility
    QString text;          // a label's, a button's or a check box's text
    QString toolTip;
    QStringList items;
    int low = 0, high = 0;
    QString suffix, specialValue; // a spin box's
    int (*read)(const GameOptions&) = nullptr;
    void (*write)(GameOptions&, int) = nullptr;
    OptionEffect effect = OptionEffect::NewGame;
    PageCommand command = PageCommand::Replay;
    bool (*enabled)(const GameOptions&) = nullptr; // a button usable only with some options
    int leastWidth = 0;
};

// The controls of a mode's row, in their order; none for a mode with no options.
std::vector<OptionControl> optionControlsOf(GameMode mode);
