#pragma once

// The kinds of session and their options.

enum class SessionType : int {
    Endless = 0,        // not scored
    SetOfQuestions = 1, // a fixed number of questions, scored by speed
    SuddenDeath = 2,    // ends at the first wrong or late note
};

struct SessionOptions
{
    int setSize = 20;
    int timeLimitMs = 3000; // sudden death: time allowed for each note

    bool operator==(const SessionOptions&) const = default;
};
