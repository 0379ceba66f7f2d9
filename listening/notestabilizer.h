#pragma once

// Confirms a detected note: it becomes stable once two consecutive frames agree on its name
// and octave. Until then the previous stable note stands.

#include "music/note.h"

#include <optional>

struct NoteStabilizer
{
    std::optional<music::Note> candidate;
    std::optional<music::Note> stable;
    int count = 0;

    std::optional<music::Note> update(const music::Note& note);
    void clear();
};
