/*
 * Pairs each click with the first onset near it and takes the median offset, which a few stray
 * notes hardly move.
 */
#include "listening/inputdelay.h"

#include <algorithm>

namespace inputdelay {

std::vector<double> clickTimesMs()
{
    std::vector<double> clicks;
    for (int i = 0; i < kClicks; ++i)
        clicks.push_back(i * kBeatMs);
    return clicks;
}

std::optional<double> measure(const std::vector<double>& clicksMs,
                              const std::vector<double>& onsetsMs)
{
    std::vector<double> sorted = onsetsMs;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> offsets;
    for (const double click : clicksMs) {
        const auto first = std::lower_bound(sorted.begin(), sorted.end(), click - kBeatMs / 2);
        // Half-open, so clicks kBeatMs apart never share an onset: one 375 ms late belongs to the
        // next click.
        if (first != sorted.end() && *first < click + kBeatMs / 2)
            offsets.push_back(*first - click);
    }
    if (static_cast<int>(offsets.size()) < kLeastMatched)
        return std::nullopt;
    const auto middle = offsets.begin() + std::ptrdiff_t(offsets.size() / 2);
    std::nth_element(offsets.begin(), middle, offsets.end());
    if (offsets.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    // nth_element left the smaller half before middle; its largest is the other middle value, the
    // third of six.
    return (*std::max_element(offsets.begin(), middle) + upper) / 2.0;
}

} // namespace inputdelay
