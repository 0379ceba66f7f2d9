/*
 * Turns a history of answers into draw weights, so that items answered wrongly or slowly come up
 * more often. itemOf gives the key an answer is filed under, Tracker keeps the newest records in a
 * deque, and pick draws an index from the weights computed afresh on each call.
 */
#include "games/weakspots.h"

#include "music/note.h"

#include <algorithm>

namespace weakspots {
namespace {

// Takes its values by copy because nth_element reorders them. An even count gives the upper middle
// value: 1 2 3 4 gives 3.
double median(std::vector<std::int64_t> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return double(*middle);
}

} // namespace

bool applies(GameMode mode)
{
    return mode == GameMode::RandomNotes || mode == GameMode::NoteHunt ||
           mode == GameMode::Intervals;
}

std::optional<int> itemOf(GameMode mode, const std::vector<int>& asked)
{
    if (asked.empty())
        return std::nullopt;
    switch (mode) {
    case GameMode::RandomNotes:
        return asked.front();
    case GameMode::NoteHunt:
        return music::pitchClassOf(asked.front());
    case GameMode::Intervals:
        if (asked.size() < 2)
            return std::nullopt;
        // The sign keeps directions apart: 60 then 64 is 4, 64 then 60 is -4.
        return asked[1] - asked[0];
    default:
        return std::nullopt;
    }
}

void Tracker::setRecords(const std::vector<Record>& oldestFirst)
{
    const std::size_t skip =
        oldestFirst.size() > kRemembered ? oldestFirst.size() - kRemembered : 0;
    records.assign(oldestFirst.begin() + static_cast<std::ptrdiff_t>(skip), oldestFirst.end());
}

void Tracker::add(const Record& record)
{
    records.push_back(record);
    if (records.size() > kRemembered)
        records.pop_front();
}

// With 4 answers, 1 wrong, and a median of 1500 ms against a usual 1000, an item weighs 0.25 + 2/6
// + 0.5 * 0.5, about 0.83. One without answers weighs 0.25 + 0.5 = 0.75.
std::vector<double> Tracker::weights(const std::vector<int>& items) const
{
    std::vector<std::int64_t> all;
    for (const Record& r : records)
        all.push_back(r.responseMs);
    const double usual = median(all);
    std::vector<double> out;
    for (const int item : items) {
        int answers = 0, wrong = 0;
        std::vector<std::int64_t> times;
        // Newest first, so the cap of kPerItem drops the oldest answers and an old weakness fades.
        for (auto r = records.rbegin(); r != records.rend() && std::size_t(answers) < kPerItem;
             ++r) {
            if (r->item != item)
                continue;
            ++answers;
            wrong += r->right ? 0 : 1;
            times.push_back(r->responseMs);
        }
        // Laplace's rule: no answers yet is an even chance, not a certainty either way.
        const double errorRate = (wrong + 1.0) / (answers + 2.0);
        // Answering faster than usual clamps to 0, so speed cannot offset errors.
        const double slowness =
            usual > 0.0 && !times.empty() ? std::clamp(median(times) / usual - 1.0, 0.0, 1.0) : 0.0;
        out.push_back(kFloor + errorRate + kSlownessWeight * slowness);
    }
    return out;
}

// Needs at least one item: an empty list still draws 0, which indexes nothing.
std::size_t Tracker::pick(const std::vector<int>& items, std::mt19937& generator) const
{
    const std::vector<double> w = weights(items);
    std::discrete_distribution<std::size_t> draw(w.begin(), w.end());
    return draw(generator);
}

} // namespace weakspots
