#pragma once

// Where a scored session stands: the run loop asks questions only while one is Running (or
// in an endless session).
enum class SessionPhase
{
    Idle,
    NoiseCheck,
    Countdown,
    Running
};
