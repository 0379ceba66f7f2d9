/*
 * Keeps boxes in a map by key signature, scale and instrument, and mirrors that map in the
 * settings store. The constructor reads the stored array once; from then on lookups use the map
 * alone, and each change to it is followed by write(), which stores everything again. Within one
 * key a box is identified by its name, whether it is suggested or the user's own. The store and
 * the instrument list are held by reference, so both must outlive the object.
 */
#include "storage/preset.h"

#include "music/note.h"
#include "storage/instruments.h"
#include "storage/settingsstore.h"
#include "storage/storedarray.h"

#include <fmt/format.h>

#include <QDateTime>
#include <QDebug>
#include <QSettings>

#include <algorithm>

namespace {

constexpr auto kArray = "Presets";

std::int64_t systemNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The name depends on the key signature as well as the instrument, since the notes are spelled in
// that key. The final true marks the box as suggested, the kind getBoxes leaves out.
music::Box entireRangeBox(const InstrumentTuning& instrument, int keySignature)
{
    const auto [low, high] = Instruments::range(instrument);
    return music::Box{fmt::format("Entire Range ({}-{})", music::noteName(low, keySignature),
                                  music::noteName(high, keySignature)),
                      low, high, true};
}

Preset::Preset(QSettings& store, const Instruments& instruments)
    : store(store), instruments(instruments), clock(systemNow)
{
    const int count = store.beginReadArray(QLatin1String(kArray));
    for (const int i : presentArrayIndexes(store, count, kArray)) {
        store.setArrayIndex(i);
        const int scale = store.value(QStringLiteral("scale"), 0).toInt();
        PresetKey key{store.value(QStringLiteral("keySignature"), 0).toInt(),
                      static_cast<music::ScaleType>(scale),
                      store.value(QStringLiteral("instrument"), 0).toInt()};
        Stored stored;
        stored.box.name = store.value(QStringLiteral("boxName")).toString().toStdString();
        stored.box.fromNote = store.value(QStringLiteral("fromNote"), 0).toInt();
        stored.box.toNote = store.value(QStringLiteral("toNote"), 0).toInt();
        stored.box.suggested = store.value(QStringLiteral("suggestedBox"), false).toBool();
        stored.lastUsedMs = store.value(QStringLiteral("lastUsedMs"), 0).toLongLong();
        if (stored.box.name.empty()) {
            // QSettings numbers array entries from 1 in the file, so i + 1 is the number to look
            // for there.
            qWarning() << "Preset: skipping entry" << i + 1 << "with no box name";
            continue;
        }
        // A damaged key or scale would name no key at all.
        if (key.keySignature < -7 || key.keySignature > 7 || scale < 0 ||
            scale >= music::kScaleTypeCount) {
            qWarning() << "Preset: skipping entry" << i + 1 << "with invalid key"
                       << key.keySignature << "or scale" << scale;
            continue;
        }
        // find is used here because byId would fall back to another instrument, and a box of an
        // unknown instrument would pass as valid.
        if (!instruments.find(key.instrument)) {
            qWarning() << "Preset: skipping entry" << i + 1 << "with invalid instrument"
                       << key.instrument;
            continue;
        }
        // The first of two entries with one name wins. A second one could never be reached by
        // name, as find stops at the first match.
        if (find(key, stored.box.name)) {
            qWarning().noquote() << "Preset: skipping duplicate box"
                                 << QString::fromStdString(stored.box.name);
            continue;
        }
        boxes[key].push_back(std::move(stored));
    }
    store.endArray();
}

// Looks the key up without creating an empty list for it. The pointer goes into a vector, so it
// must not be kept across an addition to that list or a removal from it.
Preset::Stored* Preset::find(const PresetKey& key, const std::string& name)
{
    const auto it = boxes.find(key);
    if (it == boxes.end())
        return nullptr;
    const auto box = std::find_if(it->second.begin(), it->second.end(),
                                  [&](const Stored& s) { return s.box.name == name; });
    return box == it->second.end() ? nullptr : &*box;
}

std::vector<music::Box> Preset::getBoxes(const PresetKey& key) const
{
    std::vector<music::Box> result;
    const auto it = boxes.find(key);
    if (it == boxes.end())
        return result;
    for (const Stored& s : it->second) {
        if (!s.box.suggested)
            result.push_back(s.box);
    }
    return result;
}

music::Box Preset::getMruBox(const PresetKey& key) const
{
    const auto it = boxes.find(key);
    if (it != boxes.end()) {
        const Stored* latest = nullptr;
        for (const Stored& s : it->second) {
            // The strict comparison lets the earlier box win a tie: with times 0, 500 and 500 the
            // second box is chosen. If all are 0, the first box is picked here but refused below
            // as never used.
            if (!latest || s.lastUsedMs > latest->lastUsedMs)
                latest = &s;
        }
        if (latest && latest->lastUsedMs != 0)
            return latest->box;
    }
    return entireRangeBox(instruments.byId(key.instrument), key.keySignature);
}

std::vector<PresetEntry> Preset::getAllSorted() const
{
    std::vector<PresetEntry> all;
    for (const auto& [key, list] : boxes) {
        for (const Stored& s : list)
            all.push_back({key, s.box, s.lastUsedMs});
    }
    // Boxes with equal times, such as those never used, keep the map's order: by key signature,
    // scale and instrument, then as added.
    std::stable_sort(all.begin(), all.end(), [](const PresetEntry& a, const PresetEntry& b) {
        return a.lastUsedMs > b.lastUsedMs;
    });
    return all;
}

bool Preset::add(const PresetKey& key, music::Box box, bool suggested)
{
    // A name already taken by a suggested box also blocks a user's box, and the other way round.
    if (find(key, box.name))
        return false;
    // The flag the box arrives with is overwritten, so a suggested box passed to addBox becomes
    // the user's own.
    box.suggested = suggested;
    boxes[key].push_back({std::move(box), 0});
    write();
    return true;
}

bool Preset::addBox(const PresetKey& key, const music::Box& box)
{
    return add(key, box, false);
}

bool Preset::addSuggestedBox(const PresetKey& key, const music::Box& box)
{
    return add(key, box, true);
}

bool Preset::updateBox(const PresetKey& key, const music::Box& box)
{
    Stored* stored = find(key, box.name);
    if (!stored)
        return false;
    // Only the notes change; the last use and the suggested flag stay. The name is what finds the
    // box, so a box cannot be renamed here.
    stored->box.fromNote = box.fromNote;
    stored->box.toNote = box.toNote;
    write();
    return true;
}

void Preset::removeBox(const PresetKey& key, const music::Box& box)
{
    const auto it = boxes.find(key);
    if (it == boxes.end())
        return;
    auto& list = it->second;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Stored& s) { return s.box.name == box.name; });
    if (found == list.end())
        return;
    list.erase(found);
    // The list lives inside the map entry, so it must not be touched after this erase.
    if (list.empty())
        boxes.erase(it);
    write();
}

void Preset::updateTimestamp(const PresetKey& key, const music::Box& box)
{
    if (Stored* stored = find(key, box.name)) {
        stored->lastUsedMs = clock();
        write();
    }
}

int Preset::countForInstrument(int instrument) const
{
    int count = 0;
    for (const auto& [key, list] : boxes) {
        if (key.instrument == instrument)
            count += static_cast<int>(list.size());
    }
    return count;
}

int Preset::removeInstrument(int instrument)
{
    int removed = 0;
    for (auto it = boxes.begin(); it != boxes.end();) {
        if (it->first.instrument == instrument) {
            removed += static_cast<int>(it->second.size());
            it = boxes.erase(it);
        } else {
            ++it;
        }
    }
    if (removed > 0)
        write();
    return removed;
}

int Preset::removeSuggestedBoxes(int instrument)
{
    int removed = 0;
    for (auto it = boxes.begin(); it != boxes.end();) {
        if (it->first.instrument == instrument) {
            auto& list = it->second;
            const auto kept = std::remove_if(list.begin(), list.end(),
                                             [](const Stored& s) { return s.box.suggested; });
            // Counted before the erase, which invalidates kept. For suggested, own, suggested,
            // own, the two own boxes move to the front in their order, kept points at index 2 and
            // removed grows by 2.
            removed += static_cast<int>(std::distance(kept, list.end()));
            list.erase(kept, list.end());
        }
        it = it->second.empty() ? boxes.erase(it) : std::next(it);
    }
    if (removed > 0)
        write();
    return removed;
}

void Preset::write() const
{
    // Clearing the array first keeps entries of a longer earlier list from staying behind. No size
    // is given below, so QSettings derives it from the highest index written; the index therefore
    // runs on across keys.
    store.remove(QLatin1String(kArray));
    store.beginWriteArray(QLatin1String(kArray));
    int index = 0;
    for (const auto& [key, list] : boxes) {
        for (const Stored& s : list) {
            store.setArrayIndex(index++);
            store.setValue(QStringLiteral("keySignature"), key.keySignature);
            store.setValue(QStringLiteral("scale"), static_cast<int>(key.scale));
            store.setValue(QStringLiteral("instrument"), key.instrument);
            store.setValue(QStringLiteral("boxName"), QString::fromStdString(s.box.name));
            store.setValue(QStringLiteral("fromNote"), s.box.fromNote);
            store.setValue(QStringLiteral("toNote"), s.box.toNote);
            store.setValue(QStringLiteral("lastUsedMs"), static_cast<qint64>(s.lastUsedMs));
            store.setValue(QStringLiteral("suggestedBox"), s.box.suggested);
        }
    }
    store.endArray();
    settingsstore::commit(store);
}
