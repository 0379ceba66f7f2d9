/*
 * Keeps a one-frame misreading from showing: frames A, A, B, A give nothing and then A each time,
 * as the lone B only replaces the candidate and restarts the count.
 */
#include "listening/notestabilizer.h"

namespace {

bool sameNote(const music::Note& a, const music::Note& b)
{
    return a.name == b.name && a.octave == b.octave;
}

} // namespace

std::optional<music::Note> NoteStabilizer::update(const music::Note& note)
{
    if (candidate && sameNote(*candidate, note)) {
        if (count++ >= 1)
            stable = note;
    } else {
        candidate = note;
        count = 1;
    }
    return stable;
}

void NoteStabilizer::clear()
{
    candidate.reset();
    stable.reset();
    count = 0;
}
