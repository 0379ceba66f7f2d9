#pragma once

// The kinds of session and their options.

enum class SessionType : int
{
    Endless = 0,        // not scored
    SetOfQuestions = 1, // a fixed number of questions, scored by speed
    SuddenDeath = 2,    // ends at the first wrong or late note
};

// The ranges the session controls offer, and the store keeps to.
inline constexpr int kMinSetSize = 5;
inline constexpr int kMaxSetSize = 100;
inline constexpr int kSetSizeStep = 5;
inline constexpr int kMinTimeLimitMs = 1000;
inline constexpr int kMaxTimeLimitMs = 10000;

struct SessionOptions
{
    int setSize = 20;
    int timeLimitMs = 3000; // sudden death: time allowed for each note

    bool operator==(const SessionOptions&) const = default;
};
