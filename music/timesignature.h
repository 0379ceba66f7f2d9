#pragma once

// A tune's time signature: beats to the bar and the note value of one (4/4, 6/8, 2/2).

namespace music {

struct TimeSignature
{
    int beats = 4;
    int unit = 4;

    // 6/8, 9/8 and 12/8 are counted in dotted beats of three units each.
    bool isCompound() const { return beats > 3 && beats % 3 == 0; }

    bool operator==(const TimeSignature&) const = default;
};

} // namespace music
