// When the practice loop goes on, and why the prompt says it waits: each rule, in its order.

#include "practice/loopgate.h"

#include <gtest/gtest.h>

// The step and the reason are worked out separately from one state, so each row fixes both.
// Several rows set more than one flag, and those pin the order of the rules: the outcome shows
// which flag wins.
TEST(LoopGate, EachRuleInItsOrder)
{
    struct Row
    {
        const char* name;
        LoopState state;
        LoopStep step;
        WaitingReason reason;
    };
    LoopState endless;
    endless.askingQuestions = true;
    // Works on a copy of the endless state, so a row differs from plain endless play only in the
    // flags it names and no row can affect another.
    const auto with = [&](auto change) {
        LoopState s = endless;
        change(s);
        return s;
    };
    // A dialog stops the noise check and the delay's measure but not their prompts. With
    // noiseCheck, quiet and dialogOpen all set, the step drops from MeasureNoise to Wait, while
    // the reason stays WaitingForQuiet. Only measuring the noise outranks the dialog.
    const Row rows[] = {
        {"endless play", endless, LoopStep::TickQuestionFlow, WaitingReason::None},
        {"measuring the noise, over everything else", with([](LoopState& s) {
             s.calibrating = s.measuringNoise = s.dialogOpen = s.sessionRunning = true;
         }),
         LoopStep::HideQuestion, WaitingReason::Calibrating},
        {"the noise not known yet, nor measured: no waiting said",
         with([](LoopState& s) { s.calibrating = true; }), LoopStep::HideQuestion,
         WaitingReason::None},
        {"a dialog open", with([](LoopState& s) { s.dialogOpen = true; }), LoopStep::Wait,
         WaitingReason::None},
        {"another program in front", with([](LoopState& s) { s.inactive = true; }), LoopStep::Wait,
         WaitingReason::Inactive},
        {"a noise check, not quiet", with([](LoopState& s) { s.noiseCheck = true; }),
         LoopStep::Wait, WaitingReason::WaitingForQuiet},
        {"a noise check, quiet", with([](LoopState& s) { s.noiseCheck = s.quiet = true; }),
         LoopStep::MeasureNoise, WaitingReason::WaitingForQuiet},
        {"a dialog over the noise check",
         with([](LoopState& s) { s.noiseCheck = s.quiet = s.dialogOpen = true; }), LoopStep::Wait,
         WaitingReason::WaitingForQuiet},
        {"a session chosen, not started", with([](LoopState& s) { s.askingQuestions = false; }),
         LoopStep::Wait, WaitingReason::None},
        {"a session running", with([](LoopState& s) { s.sessionRunning = true; }),
         LoopStep::TickSession, WaitingReason::None},
        {"measuring the input's delay, in a session's noise check",
         with([](LoopState& s) { s.measuringDelay = s.noiseCheck = s.sessionRunning = true; }),
         LoopStep::MeasureDelay, WaitingReason::MeasuringDelay},
        {"a dialog over the delay's measure",
         with([](LoopState& s) { s.measuringDelay = s.dialogOpen = true; }), LoopStep::Wait,
         WaitingReason::MeasuringDelay},
    };
    for (const Row& row : rows) {
        // EXPECT and not ASSERT, so one wrong rule does not hide the rows after it; the row's name
        // tells which one failed.
        EXPECT_EQ(nextLoopStep(row.state), row.step) << row.name;
        EXPECT_EQ(waitingReason(row.state), row.reason) << row.name;
    }
}
