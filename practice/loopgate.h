#pragma once

// When the practice loop may go on, decided from what the window knows of itself: the run
// loop's step every 100 ms (and at each note played) and the reason the prompt gives for
// waiting. Pure logic, so its rules have a table test of their own.
//
// In order: while the noise is measured the staff shows no question; while a dialog is open or
// another program has the focus nothing goes on; while the input's delay is measured only that
// measure goes on, and no question is asked; during a session's noise check the loop only
// waits for quiet (silence heard and none of the program's sounds) to measure the noise; a
// scored session chosen but not started asks nothing; a running session is ticked first, and
// the question flow only while it still runs.

#include "practice/questionflow.h"

struct LoopState
{
    bool calibrating = false;    // the noise floor is measured (or not yet known)
    bool measuringNoise = false; // a measurement is under way, not just the state before it
    bool dialogOpen = false;
    bool inactive = false;        // another program has the focus
    bool measuringDelay = false;  // the player plays with clicks to measure the input's delay
    bool noiseCheck = false;      // a session starts with a check for quiet
    bool quiet = false;           // nothing is heard, and the program makes no sound
    bool askingQuestions = false; // endless play, or a session running
    bool sessionRunning = false;
};

enum class LoopStep : int
{
    HideQuestion,     // the noise is measured: no question on the staff
    Wait,             // nothing to do this step
    MeasureDelay,     // the delay's measure goes on, no question
    MeasureNoise,     // the noise check heard quiet: measure the noise now
    TickSession,      // then the question flow, when the session still runs
    TickQuestionFlow, // endless play
};

LoopStep nextLoopStep(const LoopState& state);
// Why the prompt says play waits, or None.
WaitingReason waitingReason(const LoopState& state);
