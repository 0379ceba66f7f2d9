#pragma once

// The colours the window draws with beyond the palette, for each theme: one table, so a
// colour is chosen, and checked for contrast, in one place. Text colours read at 4.5:1 or
// better on their theme's window and base colours.

#include "storage/appsettings.h"

#include <QColor>

enum class ThemeColour
{
    Neutral,    // a played note without a verdict
    Right,      // a right note
    Warning,    // a wrong note, the fretboard's messages, the diagnostics mark
    Waiting,    // a prompt that waits
    GoodTuning, // intonation within bounds
    StartIdle,  // the Start button's face, and under the pointer
    StartIdleHover,
    StartRunning, // the same while a session runs (it stops it)
    StartRunningHover,
};

QColor themeColour(ThemeColour role, ColourTheme theme);
// The colour's "#RRGGBB", for style sheets.
QString themeColourName(ThemeColour role, ColourTheme theme);
