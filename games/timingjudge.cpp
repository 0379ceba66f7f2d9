/*
 * Turns written rhythm and tempo into milliseconds and measures played notes against them.
 * playedTempo gives the tempo the other conversions take, writtenOnsetsMs and windowMs supply what
 * judge compares with, and summarise reduces the judged notes to counts and averages. Nothing is
 * stored between calls, and the tempo passed in must be above zero because it is a divisor.
 */
#include "games/timingjudge.h"

#include <algorithm>
#include <cmath>

namespace timing {

namespace {

constexpr double kMsPerMinute = 60000.0;
constexpr double kQuartersPerWhole = 4.0;
// The narrowest window, early to late: a thirty-second note, in quarters.
constexpr double kFinestQuarters = 1.0 / 8.0;

int toleranceMs(Tolerance tolerance)
{
    switch (tolerance) {
    case Tolerance::Strict:
        return kStrictMs;
    case Tolerance::Normal:
        return kNormalMs;
    case Tolerance::Relaxed:
        return kRelaxedMs;
    }
    return kNormalMs;
}

} // namespace

double playedTempo(double writtenQuarterBpm, int percent)
{
    return writtenQuarterBpm * std::clamp(percent, kLeastTempoPercent, kMostTempoPercent) / 100.0;
}

double wholeNoteMs(double quarterBpm)
{
    return kQuartersPerWhole * kMsPerMinute / quarterBpm;
}

double windowMs(Tolerance tolerance, double quarterBpm)
{
    const double thirtySecond = kFinestQuarters * kMsPerMinute / quarterBpm;
    // The window reaches this far to each side, hence the half. At 60 quarters a minute a
    // thirty-second note lasts 125 ms, so Strict widens from 40 to 62.5 while Normal keeps its 80.
    return std::max<double>(toleranceMs(tolerance), thirtySecond / 2.0);
}

std::vector<double> writtenOnsetsMs(const std::vector<std::pair<double, double>>& times,
                                    double quarterBpm)
{
    const double whole = wholeNoteMs(quarterBpm);
    std::vector<double> onsets;
    onsets.reserve(times.size());
    for (const auto& [start, length] : times)
        onsets.push_back(start * whole);
    return onsets;
}

std::vector<double> countInClicksMs(const Beat& beat, double quarterBpm)
{
    const double beatMs = beat.wholes * wholeNoteMs(quarterBpm);
    std::vector<double> clicks;
    // Counting down gives ascending times that stop one beat short of zero: four quarter beats at
    // 120 give -2000, -1500, -1000 and -500.
    for (int i = beat.perBar; i > 0; --i)
        clicks.push_back(-i * beatMs);
    return clicks;
}

NoteTiming judge(double playedMs, double writtenMs, double window)
{
    const double deviation = playedMs - writtenMs;
    // Both edges are in time: with a window of 80, a deviation of exactly -80 or 80 passes.
    if (deviation < -window)
        return {deviation, Placing::Early};
    if (deviation > window)
        return {deviation, Placing::Late};
    return {deviation, Placing::InTime};
}

Summary summarise(const std::vector<NoteTiming>& notes)
{
    Summary s;
    s.notes = static_cast<int>(notes.size());
    // Leaves everything at zero and keeps the divisions below from dividing by zero.
    if (notes.empty())
        return s;
    double sum = 0.0;
    for (const NoteTiming& n : notes) {
        sum += n.deviationMs;
        s.inTime += n.placing == Placing::InTime ? 1 : 0;
    }
    s.meanMs = sum / s.notes;
    double squares = 0.0;
    for (const NoteTiming& n : notes)
        squares += (n.deviationMs - s.meanMs) * (n.deviationMs - s.meanMs);
    // Divides by the full count, so a single note has a spread of 0; deviations of -10 and 30 give
    // a mean of 10 and a spread of 20.
    s.spreadMs = std::sqrt(squares / s.notes);
    return s;
}

} // namespace timing
