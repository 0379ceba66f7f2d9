/*
 * In both functions the first test that matches wins, so the order is the priority: calibration
 * goes on under an open dialog, while measuring the delay waits for it to close.
 */
#include "practice/loopgate.h"

LoopStep nextLoopStep(const LoopState& s)
{
    if (s.calibrating)
        return LoopStep::HideQuestion;
    if (s.dialogOpen || s.inactive)
        return LoopStep::Wait;
    if (s.measuringDelay)
        return LoopStep::MeasureDelay;
    if (s.noiseCheck)
        return s.quiet ? LoopStep::MeasureNoise : LoopStep::Wait;
    if (!s.askingQuestions)
        return LoopStep::Wait;
    return s.sessionRunning ? LoopStep::TickSession : LoopStep::TickQuestionFlow;
}

WaitingReason waitingReason(const LoopState& s)
{
    if (s.measuringNoise)
        return WaitingReason::Calibrating;
    if (s.measuringDelay)
        return WaitingReason::MeasuringDelay;
    if (s.noiseCheck)
        return WaitingReason::WaitingForQuiet;
    if (s.inactive)
        return WaitingReason::Inactive;
    // An open dialog alone makes nextLoopStep() wait but gives no reason here.
    return WaitingReason::None;
}
