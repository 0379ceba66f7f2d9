#pragma once

// The deepest, quickest vibrato a player makes: a violinist's or a singer's, either side of the
// note. Over one analysis window (170 ms, a whole cycle at this rate) it carries every partial
// through the whole swing, so a partial's energy lies anywhere within it, a high one many bins
// wide.

#include <cmath>

namespace vibrato {

inline constexpr double kDepthCents = 50.0; // either side of the note
inline constexpr double kRateHz = 7.0;

// How far above `hz` the deepest vibrato carries it, in Hz.
inline double swingHz(double hz)
{
    return hz * (std::exp2(kDepthCents / 1200.0) - 1.0);
}

} // namespace vibrato
