#pragma once

// When a note was played against when it was written: the timing half of playing "in time".
// Each of a tune's notes begins where its rhythm puts it (whole notes from the tune's first
// beat), at the tempo the player chose; a played note's onset, the input's delay taken off, is
// early or late by the difference. Times are milliseconds on one clock whose zero is the
// tune's first beat, the one after the count-in's bar. Pure: no clock is read here.

#include <utility>
#include <vector>

namespace timing {

enum class Tolerance
{
    Strict,  // ±40 ms
    Normal,  // ±80 ms
    Relaxed, // ±120 ms
};

inline constexpr int kStrictMs = 40;
inline constexpr int kNormalMs = 80;
inline constexpr int kRelaxedMs = 120;
// The tempo control's range, in percent of the written tempo.
inline constexpr int kLeastTempoPercent = 40;
inline constexpr int kMostTempoPercent = 120;

// The tempo played at, in quarter notes a minute: the written one scaled by the control (a
// percent out of range is brought into it).
double playedTempo(double writtenQuarterBpm, int percent);

// How far from its place a note may begin and still be in time: the tolerance chosen, widened
// on a slow tune so that the window, early to late, is never narrower than a thirty-second note
// at the tempo: no note is asked to be placed finer than the subdivisions it is counted in.
double windowMs(Tolerance tolerance, double quarterBpm);

// A whole note's length at the tempo.
double wholeNoteMs(double quarterBpm);

// Where each of a tune's notes begins, from its starts and lengths in whole notes. A tie is one
// note already (it is struck once); a rest is the gap before the next note and has no onset.
std::vector<double> writtenOnsetsMs(const std::vector<std::pair<double, double>>& times,
                                    double quarterBpm);

// The count-in: one bar of clicks before the first beat, at each beat of the bar. A compound
// meter (6/8, 9/8, 12/8) is counted in dotted quarters.
struct Beat
{
    int perBar = 4;
    double wholes = 0.25; // one beat's length
};
std::vector<double> countInClicksMs(const Beat& beat, double quarterBpm);

enum class Placing
{
    InTime,
    Early,
    Late,
};

struct NoteTiming
{
    double deviationMs = 0.0; // played minus written: below zero, early
    Placing placing = Placing::InTime;

    bool operator==(const NoteTiming&) const = default;
};

NoteTiming judge(double playedMs, double writtenMs, double windowMs);

// A tune's timing as the summary shows it.
struct Summary
{
    int notes = 0;
    int inTime = 0;
    double meanMs = 0.0;   // of the deviations: below zero, the player rushes
    double spreadMs = 0.0; // their standard deviation
};
Summary summarise(const std::vector<NoteTiming>& notes);

} // namespace timing
