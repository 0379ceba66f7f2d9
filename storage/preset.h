#pragma once

// The presets: for every key, scale and instrument that has been used, the boxes used with it
// and when each was last used, and the user's own boxes. The window restores the most recent
// at start-up and picks the most recent box when the key, scale or instrument changes. Kept in
// the settings store's "Presets" array. GUI thread only.

#include "music/box.h"
#include "music/scale.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

class Instruments;
class QSettings;
struct InstrumentTuning;

struct PresetKey
{
    int keySignature = 0;
    music::ScaleType scale = music::ScaleType::Major;
    int instrument = 0;

    bool operator==(const PresetKey&) const = default;
    bool operator<(const PresetKey& other) const
    {
        return std::tie(keySignature, scale, instrument) <
               std::tie(other.keySignature, other.scale, other.instrument);
    }
};

// One remembered box with the key it is remembered under.

struct PresetEntry
{
    PresetKey key;
    music::Box box;
    std::int64_t lastUsedMs = 0; // since the epoch; 0: never used
};

class Preset
{
public:
    // Loads the boxes from `store`, which it writes back to; entries that cannot be used (of an
    // instrument not among `instruments`) are skipped with a warning.
    Preset(QSettings& store, const Instruments& instruments);

    // The user's own boxes of the key, in the order they were added.
    std::vector<music::Box> getBoxes(const PresetKey& key) const;
    // The key's most recently used box; else the instrument's entire range.
    music::Box getMruBox(const PresetKey& key) const;
    // Every remembered box, most recently used first.
    std::vector<PresetEntry> getAllSorted() const;

    bool addBox(const PresetKey& key, const music::Box& box);
    bool addSuggestedBox(const PresetKey& key, const music::Box& box);
    bool updateBox(const PresetKey& key, const music::Box& box);
    void removeBox(const PresetKey& key, const music::Box& box);
    void updateTimestamp(const PresetKey& key, const music::Box& box);
    int countForInstrument(int instrument) const;
    int removeInstrument(int instrument);
    int removeSuggestedBoxes(int instrument);
    void write() const;
    // The store the boxes live in, for the editors that change an instrument's other records.
    QSettings& settingsStore() const { return store; }
    const Instruments& instrumentList() const { return instruments; }

    // Milliseconds since the epoch, for tests that need two uses apart.
    void setClock(std::int64_t (*now)()) { clock = now; }

private:
    struct Stored
    {
        music::Box box; // box.suggested: a generated suggestion or the entire range
        std::int64_t lastUsedMs = 0;
    };
    bool add(const PresetKey& key, music::Box box, bool suggested);
    Stored* find(const PresetKey& key, const std::string& name);

    QSettings& store;
    const Instruments& instruments;
    std::map<PresetKey, std::vector<Stored>> boxes;
    std::int64_t (*clock)() = nullptr;
};

// The box of the instrument's whole range, named in the key: "Entire Range (E2-G5)".
music::Box entireRangeBox(const InstrumentTuning& instrument, int keySignature);
