/*
 * Holds the list of built-in and user instruments, and keeps the user ones in the settings store.
 * Ids tell the two apart: those from kFirstUserId up are loaded, saved, changed and removed, the
 * rest stay as constructed. problemWith is the one check that loading, adding and updating share,
 * and each change to the list rewrites the stored array. The last functions work out note ranges
 * and compare layouts from a tuning alone.
 */
#include "storage/instruments.h"

#include "storage/settingsstore.h"
#include "storage/storedarray.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr auto kArray = "Instruments";
// This key lies in the array's own group, so removing the array removes it too, and it has to be
// written again after each rewrite.
constexpr auto kNextIdKey = "Instruments/nextId";
constexpr int kDefaultWindowWidth = 4;
constexpr int kDefaultSuppressRadius = 2;
// Stored types from 0 to 4 are accepted; a type added to InstrumentType is refused on loading
// until this is raised.
constexpr int kTypeCount = 5;

// "40,45,,50" reads as 40, 45, 50; a part that is not a number makes the whole list empty, so
// the entry is refused for having no strings.
std::vector<int> parseStrings(const QString& text)
{
    std::vector<int> strings;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int note = part.trimmed().toInt(&ok, 10);
        if (!ok)
            return {};
        strings.push_back(note);
    }
    return strings;
}

// The reverse of parseStrings: 40, 45 and 50 become "40,45,50".
QString joinStrings(const std::vector<int>& strings)
{
    QStringList parts;
    for (const int note : strings)
        parts << QString::number(note);
    return parts.join(QLatin1Char(','));
}

} // namespace

const std::vector<InstrumentTuning>& kInstrumentTuning()
{
    using T = InstrumentType;
    // A keyboard or voice is a single string at its lowest note, with a fret for each semitone
    // above: 21 with 87 frets reaches 108, which makes 88 notes.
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

// byId relies on the list never being empty, and loading and saving rely on the id alone to tell a
// user instrument, so both are checked here.
Instruments::Instruments(std::vector<InstrumentTuning> builtIns) : list(std::move(builtIns))
{
    if (list.empty())
        throw std::invalid_argument("Instruments: at least one instrument is required");
    if (std::any_of(list.begin(), list.end(), [](const auto& i) { return i.id >= kFirstUserId; }))
        throw std::invalid_argument("Instruments: built-in ids must be below kFirstUserId");
}

// The pointer goes into `list`, so it must not be kept past a load, an add or a remove.
const InstrumentTuning* Instruments::find(int id) const
{
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const auto& i) { return i.id == id; });
    return it == list.end() ? nullptr : &*it;
}

// An unknown id gives instrument 0, or the first in the list where there is no 0, so there is
// always a result.
const InstrumentTuning& Instruments::byId(int id) const
{
    if (const auto* found = find(id))
        return *found;
    if (const auto* guitar = find(0))
        return *guitar;
    return list.front();
}

void Instruments::loadUserInstruments(QSettings& store)
{
    // The user instruments already in the list go first, or a second load would refuse each stored
    // entry as a duplicate.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& i) { return i.id >= kFirstUserId; }),
               list.end());
    int largestUserId = kFirstUserId - 1;
    const int count = store.beginReadArray(QLatin1String(kArray));
    for (const int i : presentArrayIndexes(store, count, kArray)) {
        store.setArrayIndex(i);
        InstrumentTuning entry;
        entry.id = store.value(QStringLiteral("id"), -1).toInt();
        entry.name = store.value(QStringLiteral("name")).toString().trimmed().toStdString();
        const int type = store.value(QStringLiteral("type"), -1).toInt();
        entry.type = static_cast<InstrumentType>(type);
        entry.strings = parseStrings(store.value(QStringLiteral("strings")).toString());
        entry.maxFret = store.value(QStringLiteral("maxFret"), 0).toInt();
        entry.windowWidth = store.value(QStringLiteral("windowWidth"), kDefaultWindowWidth).toInt();
        entry.suppressRadius =
            store.value(QStringLiteral("suppressRadius"), kDefaultSuppressRadius).toInt();
        // Counted before the entry is checked, so that the id of a refused entry is not handed out
        // again: if the largest stored id is kFirstUserId + 5, `next` is at least kFirstUserId +
        // 6.
        if (entry.id >= kFirstUserId)
            largestUserId = std::max(largestUserId, entry.id);

        // The first reason found is the one logged. `find` sees the entries accepted so far, so of
        // two with the same id the earlier one stays. The type is checked here because problemWith
        // does not look at it.
        QString reason;
        if (entry.id < kFirstUserId)
            reason = QStringLiteral("id %1 isn't a user instrument id").arg(entry.id);
        else if (find(entry.id))
            reason = QStringLiteral("duplicate id %1").arg(entry.id);
        else if (type < 0 || type >= kTypeCount)
            reason = QStringLiteral("unknown type %1").arg(type);
        else
            reason = QString::fromStdString(problemWith(entry));
        if (!reason.isEmpty()) {
            qWarning().noquote() << "Instruments: skipping entry" << i + 1 << "-" << reason;
            continue;
        }
        list.push_back(std::move(entry));
    }
    store.endArray();
    const int storedNext = store.value(QLatin1String(kNextIdKey), 0).toInt();
    next = std::max({kFirstUserId, storedNext, largestUserId + 1});
}

void Instruments::saveUserInstruments(QSettings& store) const
{
    // Cleared whole, so that when three entries become two the third does not stay behind in the
    // store.
    store.remove(QLatin1String(kArray));
    store.beginWriteArray(QLatin1String(kArray));
    int index = 0;
    for (const auto& i : list) {
        if (i.id < kFirstUserId)
            continue;
        // `index` counts user instruments only, so the stored entries have no gaps where built-in
        // ones were passed over.
        store.setArrayIndex(index++);
        store.setValue(QStringLiteral("id"), i.id);
        store.setValue(QStringLiteral("name"), QString::fromStdString(i.name));
        store.setValue(QStringLiteral("type"), static_cast<int>(i.type));
        store.setValue(QStringLiteral("strings"), joinStrings(i.strings));
        store.setValue(QStringLiteral("maxFret"), i.maxFret);
        store.setValue(QStringLiteral("windowWidth"), i.windowWidth);
        store.setValue(QStringLiteral("suppressRadius"), i.suppressRadius);
    }
    store.endArray();
    store.setValue(QLatin1String(kNextIdKey), next);
    settingsstore::commit(store);
}

// An empty result means the instrument can be used.
std::string Instruments::problemWith(const InstrumentTuning& instrument)
{
    if (QString::fromStdString(instrument.name).trimmed().isEmpty())
        return "it has no name";
    if (instrument.strings.empty())
        return "it has no strings";
    if (instrument.strings.size() > static_cast<std::size_t>(kMaxStrings))
        return "it has more than " + std::to_string(kMaxStrings) + " strings";
    if (instrument.maxFret < 1 || instrument.maxFret > kMaxFrets)
        return "the number of frets must be between 1 and " + std::to_string(kMaxFrets);
    // Sorted in a copy, so the message names the lowest bad note and the caller's order of strings
    // is kept. The top fret has to be in range as well as the open string: 64 with 15 frets needs
    // 79.
    std::vector<int> lowestFirst = instrument.strings;
    std::sort(lowestFirst.begin(), lowestFirst.end());
    for (const int note : lowestFirst) {
        if (note < 0 || note + instrument.maxFret > kHighestMidi)
            return "a string's note (" + std::to_string(note) + ") is out of range";
    }
    if (instrument.windowWidth < 1)
        return "the box width must be at least 1";
    if (instrument.suppressRadius < 0)
        return "the box spacing can't be negative";
    return {};
}

int Instruments::addUserInstrument(QSettings& store, InstrumentTuning instrument)
{
    const std::string problem = problemWith(instrument);
    if (!problem.empty())
        throw std::invalid_argument("addUserInstrument: " + problem);
    // Any id passed in is replaced. `next` moves on only after the check, so a refused instrument
    // uses up no id.
    instrument.id = next++;
    instrument.name = QString::fromStdString(instrument.name).trimmed().toStdString();
    list.push_back(std::move(instrument));
    saveUserInstruments(store);
    return list.back().id;
}

// A built-in id, an unknown id and a faulty instrument all give false and leave list and store as
// they were.
bool Instruments::updateUserInstrument(QSettings& store, const InstrumentTuning& instrument)
{
    if (instrument.id < kFirstUserId || !problemWith(instrument).empty())
        return false;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const auto& i) { return i.id == instrument.id; });
    if (it == list.end())
        return false;
    *it = instrument;
    it->name = QString::fromStdString(instrument.name).trimmed().toStdString();
    saveUserInstruments(store);
    return true;
}

bool Instruments::removeUserInstrument(QSettings& store, int id)
{
    if (id < kFirstUserId)
        return false;
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const auto& i) { return i.id == id; });
    if (it == list.end())
        return false;
    // `next` is not lowered, and it is saved with the list, so a removed instrument's id is not
    // given to a later one.
    list.erase(it);
    saveUserInstruments(store);
    return true;
}

// Name and id don't count, nor does the order of the strings: 40, 45 equals 45, 40.
bool Instruments::layoutDiffers(const InstrumentTuning& a, const InstrumentTuning& b)
{
    std::vector<int> sa = a.strings, sb = b.strings;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    return !(sa == sb && a.maxFret == b.maxFret && a.type == b.type &&
             a.windowWidth == b.windowWidth && a.suppressRadius == b.suppressRadius);
}

// From the lowest open string to the last fret of the highest: the standard guitar gives 40 to 64
// + 15 = 79.
std::pair<int, int> Instruments::range(const InstrumentTuning& instrument)
{
    if (instrument.strings.empty())
        return {0, 0};
    const auto [low, high] =
        std::minmax_element(instrument.strings.begin(), instrument.strings.end());
    return {*low, *high + instrument.maxFret};
}

std::pair<int, int> Instruments::beginnerRange(const InstrumentTuning& instrument)
{
    const auto [low, high] = range(instrument);
    // Without strings there is no highest one to read below.
    if (instrument.strings.empty())
        return {low, high};
    const int highestOpen = *std::max_element(instrument.strings.begin(), instrument.strings.end());
    std::pair<int, int> wanted{low, high};
    // The standard guitar gets 40 to 67, the violin 55 to 81, and the soprano, whose range is 60
    // to 81, gets 62 to 76.
    switch (instrument.type) {
    case InstrumentType::Guitar:
    case InstrumentType::BassGuitar:
        wanted = {low, highestOpen + 3};
        break;
    case InstrumentType::Violin:
        wanted = {low, highestOpen + 5};
        break;
    case InstrumentType::Keyboard:
        wanted = {55, 72};
        break;
    case InstrumentType::Voice:
        wanted = {low + 2, high - 5};
        break;
    }
    // Within the instrument, and never narrower than an octave of it.
    wanted = {std::max(low, wanted.first), std::min(high, wanted.second)};
    // A voice with 18 frets would be cut to 11 semitones, so it gets its whole range. So does a
    // keyboard that ends below 55, where the width comes out negative.
    if (wanted.second - wanted.first < 12)
        return {low, high};
    return wanted;
}
