#pragma once

// The delay of the audio path, measured rather than guessed. The player plays a note with each
// of eight clicks; each note's onset (where the tracker put it, on the input's own clock) lies
// after its click by the player's aim, the device's buffers and the detector's placing. The
// player's aim scatters either side of the click, the rest is the same every time: the median
// offset is the input's delay, and a timing judged later takes it off each onset. Pure.

#include <optional>
#include <vector>

namespace inputdelay {

inline constexpr int kClicks = 8;
// A beat slow enough that any path's delay (a few hundred milliseconds at most) stays within
// half a beat of its click: 80 a minute.
inline constexpr double kBeatMs = 750.0;
// Fewer onsets matched than this, and the player was not playing along.
inline constexpr int kLeastMatched = 5;

// The clicks of a calibration, in milliseconds from the first.
std::vector<double> clickTimesMs();

// Each click's onset is the first one from half a beat before it to half a beat after; the
// median of their offsets is the delay. Nothing when fewer than kLeastMatched clicks have one.
std::optional<double> measure(const std::vector<double>& clicksMs,
                              const std::vector<double>& onsetsMs);

} // namespace inputdelay
