#pragma once

// A game played in levels whose progress is kept for each scope (step by step). The window
// stores the progress, shows the level and offers a restart through this, whatever the mode.

#include "games/question.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class LevelledGame
{
public:
    // Where the levels passed are kept for a scope. Without `load` the game keeps its own
    // progress for as long as it lives; without `save` nothing is stored.
    struct Progress
    {
        std::function<int(const QuestionScope&)> load;
        std::function<void(const QuestionScope&, int)> save;
    };

    // What takeLevelEvent reports.
    enum LevelEvent : int
    {
        None = 0,
        LevelPassed = 1,
        AllLearnt = 2
    };

    virtual ~LevelledGame() = default;

    virtual void setProgress(Progress callbacks) = 0;
    // Back to the first level.
    virtual void restart() = 0;
    virtual int levelsPassed() const = 0;
    virtual int level() const = 0;
    virtual int levelCount() const = 0;
    virtual bool isWon() const = 0;
    virtual std::vector<std::int64_t> levelNotes() const = 0;
    // The note the last level added, while it is still being learnt.
    virtual std::optional<std::int64_t> newestNote() const = 0;
    // The level passed or the game won since the last call, once.
    virtual int takeLevelEvent() = 0;
};
