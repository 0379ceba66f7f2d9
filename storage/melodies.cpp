/*
 * Joins the tunes compiled into the program with the player's stored ones, and moves tunes between
 * keys. User tunes are not cached: each change loads the whole array, edits that copy and writes
 * it back together with the id counter. They stay ABC text until toMelody parses them, so text
 * that yields no tune still remains in the store.
 */
#include "storage/melodies.h"

#include "music/note.h"
#include "storage/settingsstore.h"
#include "storage/storedarray.h"

#include <QDebug>
#include <QSettings>

#include <fmt/format.h>

namespace {

constexpr auto kUserMelodies = "UserMelodies";
constexpr auto kNextId = "UserMelodiesNextId";
constexpr auto kUserPrefix = "user:";

// The old array is removed first, or a list that shrank from three tunes to two would leave the
// third one's values behind. commit expects no open group, so it must follow endArray.
void save(QSettings& store, const std::vector<UserMelody>& list, int nextId)
{
    store.remove(QLatin1String(kUserMelodies));
    store.beginWriteArray(QLatin1String(kUserMelodies), static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        store.setArrayIndex(static_cast<int>(i));
        store.setValue("id", QString::fromStdString(list[i].id));
        store.setValue("title", QString::fromStdString(list[i].title));
        store.setValue("abc", QString::fromStdString(list[i].abc));
        if (list[i].key)
            store.setValue("key", *list[i].key);
    }
    store.endArray();
    store.setValue(QLatin1String(kNextId), nextId);
    settingsstore::commit(store);
}

int storedNextId(QSettings& store)
{
    bool ok = false;
    const int n = store.value(QLatin1String(kNextId), 1).toInt(&ok);
    return ok && n >= 2 ? n : 1;
}

} // namespace

namespace melodies {

const std::vector<Melody>& builtIn()
{
    static const std::vector<Melody> list = [] {
        std::vector<Melody> tunes;
        for (abc::Tune& tune : abc::parse(builtInText()).tunes)
            tunes.push_back({fmt::format("builtin:{}", tune.number), std::move(tune)});
        return tunes;
    }();
    return list;
}

std::vector<UserMelody> loadUser(QSettings& store)
{
    std::vector<UserMelody> list;
    const int count = store.beginReadArray(QLatin1String(kUserMelodies));
    for (const int i : presentArrayIndexes(store, count, kUserMelodies)) {
        store.setArrayIndex(i);
        UserMelody m;
        m.id = store.value("id").toString().toStdString();
        m.title = store.value("title").toString().toStdString();
        m.abc = store.value("abc").toString().toStdString();
        bool ok = false;
        const int key = store.value("key").toInt(&ok);
        // A key that is absent, not a number or out of range, such as 9, leaves the tune as
        // written; the melody itself still loads.
        if (store.contains("key") && ok && key >= -7 && key <= 7)
            m.key = key;
        // The bare prefix is refused, while "user:3" passes. A skipped entry disappears from the
        // store at the next save, which writes only what was loaded.
        if (m.id.size() <= std::string_view(kUserPrefix).size() ||
            m.id.rfind(kUserPrefix, 0) != 0) {
            qWarning() << "Melodies: skipping a saved melody with no id, at index" << i;
            continue;
        }
        list.push_back(std::move(m));
    }
    store.endArray();
    return list;
}

std::optional<Melody> toMelody(const UserMelody& m)
{
    auto parsed = abc::parse(m.abc);
    if (parsed.tunes.empty())
        return std::nullopt;
    abc::Tune tune = std::move(parsed.tunes.front());
    if (!m.title.empty())
        tune.title = m.title;
    if (m.key)
        tune = transposed(tune, *m.key);
    return Melody{m.id, std::move(tune)};
}

std::vector<Melody> all(QSettings& store)
{
    std::vector<Melody> list = builtIn();
    for (const UserMelody& m : loadUser(store))
        if (auto melody = toMelody(m))
            list.push_back(std::move(*melody));
    return list;
}

std::string keyName(const abc::Tune& tune)
{
    return tuneKeyName(tune);
}

std::string displayName(const Melody& melody)
{
    return fmt::format("{} ({})", melody.tune.title, keyName(melody.tune));
}

abc::Tune transposed(const abc::Tune& tune, int fifths)
{
    // A fifth is 7 semitones; the sum is folded into one octave, then turned to the shorter way.
    // From G major (1) to F major (-1): 7 * -2 = -14, pitch class 10, and 10 - 12 = -2, so the
    // notes go down two semitones.
    int shift = music::pitchClassOf(7L * (fifths - tune.key.fifths));
    if (shift >= 7)
        shift -= 12;
    abc::Tune moved = tune;
    for (int& note : moved.notes)
        note += shift;
    moved.key.fifths = fifths;
    moved.key.tonic = music::pitchClassOf(tune.key.tonic + shift);
    return moved;
}

std::string addUser(QSettings& store, UserMelody melody)
{
    auto list = loadUser(store);
    // With the counter at 4 the tune becomes "user:4", whatever id it came with, and 5 is stored.
    // Removing a tune does not lower the counter.
    const int n = storedNextId(store);
    melody.id = fmt::format("{}{}", kUserPrefix, n);
    list.push_back(melody);
    save(store, list, n + 1);
    return melody.id;
}

bool updateUser(QSettings& store, const UserMelody& melody)
{
    auto list = loadUser(store);
    for (UserMelody& m : list) {
        if (m.id == melody.id) {
            m = melody;
            save(store, list, storedNextId(store));
            return true;
        }
    }
    return false;
}

bool removeUser(QSettings& store, const std::string& id)
{
    auto list = loadUser(store);
    const auto removed = std::erase_if(list, [&](const UserMelody& m) { return m.id == id; });
    if (removed == 0)
        return false;
    save(store, list, storedNextId(store));
    return true;
}

} // namespace melodies
