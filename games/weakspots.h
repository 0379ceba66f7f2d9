#pragma once

// Practice that goes where the player is weak: the Random notes, Note hunt and Intervals games
// may draw their questions weighted by the player's recent answers on each item (a note, a
// pitch class, an interval). An item's weight is a floor, so nothing disappears, plus its recent
// error rate (smoothed, so an item with no answers yet starts halfway) plus how much slower than
// usual the player answers it. With no history every item weighs the same: a uniform draw.
// Pure; any thread.

#include "games/gamemode.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace weakspots {

inline constexpr std::size_t kRemembered = 2000; // answers a game keeps, newest last
inline constexpr std::size_t kPerItem = 12;      // an item's newest answers that count
inline constexpr double kFloor = 0.25;           // every item keeps at least this weight
inline constexpr double kSlownessWeight = 0.5;   // twice the usual time adds this much

struct Record
{
    int item = 0;
    bool right = true;
    std::int64_t responseMs = 0;
};

// Whether a mode can draw by weak spots.
bool applies(GameMode mode);
// The item an answer to a question of `asked` notes counts for in `mode`: the note (Random
// notes), its pitch class (Note hunt), the signed interval (Intervals); nothing elsewhere.
std::optional<int> itemOf(GameMode mode, const std::vector<int>& asked);

class Tracker
{
public:
    void setRecords(const std::vector<Record>& oldestFirst);
    void add(const Record& record);
    std::size_t size() const { return records.size(); }

    // One weight for each item, in their order.
    std::vector<double> weights(const std::vector<int>& items) const;
    // An index into `items`, drawn by weight.
    std::size_t pick(const std::vector<int>& items, std::mt19937& generator) const;

private:
    std::deque<Record> records;
};

} // namespace weakspots
