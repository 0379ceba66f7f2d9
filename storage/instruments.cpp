#include "storage/instruments.h"

#include "storage/appsettings.h"

#include <algorithm>
#include <stdexcept>

const std::vector<InstrumentTuning>& kInstrumentTuning()
{
    using T = InstrumentType;
    static const std::vector<InstrumentTuning> table = {
        {0, "Guitar (standard tuning)", T::Guitar, {40, 45, 50, 55, 59, 64}, 15, 4, 2},
        {1, "Violin (first position)", T::Violin, {55, 62, 69, 76}, 7, 8, 2},
        {2, "Piano / keyboard 88-key", T::Keyboard, {21}, 87, 13, 12},
        {3, "Piano / keyboard 76-key", T::Keyboard, {28}, 75, 13, 12},
        {4, "Piano / keyboard 61-key", T::Keyboard, {36}, 60, 13, 12},
        {5, "Piano / keyboard 49-key", T::Keyboard, {36}, 48, 13, 12},
        {6, "Piano / keyboard 37-key", T::Keyboard, {48}, 36, 13, 12},
        {7, "Piano / keyboard 25-key", T::Keyboard, {48}, 24, 13, 12},
        {8, "Bass Guitar (standard tuning)", T::BassGuitar, {28, 33, 38, 43}, 15, 4, 2},
        {9, "Voice (soprano)", T::Voice, {60}, 21, 13, 12},
        {10, "Voice (alto)", T::Voice, {53}, 21, 13, 12},
        {11, "Voice (tenor)", T::Voice, {48}, 21, 13, 12},
        {12, "Voice (baritone)", T::Voice, {45}, 20, 13, 12},
        {13, "Voice (bass)", T::Voice, {40}, 24, 13, 12},
    };
    return table;
}

Instruments::Instruments(std::vector<InstrumentTuning> builtIns)
    : list(std::move(builtIns))
{
    if (list.empty())
        throw std::invalid_argument("Instruments: at least one instrument is required");
    if (std::any_of(list.begin(), list.end(), [](const auto& i) { return i.id >= kFirstUserId; }))
        throw std::invalid_argument("Instruments: built-in ids must be below kFirstUserId");
}

const InstrumentTuning* Instruments::find(int id) const
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto& i) { return i.id == id; });
    return it == list.end() ? nullptr : &*it;
}

const InstrumentTuning& Instruments::byId(int id) const
{
    if (const auto* found = find(id))
        return *found;
    if (const auto* guitar = find(0))
        return *guitar;
    return list.front();
}

std::pair<int, int> Instruments::range(const InstrumentTuning& instrument)
{
    if (instrument.strings.empty())
        return {0, 0};
    const auto [low, high] = std::minmax_element(instrument.strings.begin(), instrument.strings.end());
    return {*low, *high + instrument.maxFret};
}

Instruments& appInstruments()
{
    static Instruments instruments(kInstrumentTuning());
    return instruments;
}

const InstrumentTuning& currentInstrument()
{
    return appInstruments().byId(g_appSettings.instrumentId);
}
