#include "storage/settingstransfer.h"

#include "storage/samefile.h"
#include "storage/settingsstore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace settingstransfer {

namespace {

constexpr auto kFormatKey = "PelicordaExport/Format";
constexpr auto kAppVersionKey = "PelicordaExport/AppVersion";
// How many keys were exported, so a copy cut short is noticed; files without it are taken as
// they are.
constexpr auto kKeyCountKey = "PelicordaExport/KeyCount";

constexpr std::array kLocalKeys = {"UseMidiInput", "UseXWayland", "DesktopEntryOffered",
                                   "Updates/Server"};
constexpr std::array kLocalGroups = {
    "audio",           "midi",       "InstrumentInputs", "window", "ComputerKeyboard", "WhatsNew",
    "PelicordaExport", "InputDelays"};

// Every group and key of the store the program reads: a file's other keys are no settings of
// this program, and 100,000 of them kept in the store made every start read them all.
constexpr std::array kKnownGroups = {
    "Instruments", "Presets",          "UserMelodies", "HighScores",
    "StepByStep",  "Chords",           "Echo",         "Guitar",
    "Intervals",   "KeySignatures",    "Melodies",     "MidiPlayer",
    "NoteHunt",    "RandomNotes",      "EarTraining",  "Scales",
    "Scale",       "Session",          "Updates",      "audio",
    "midi",        "InstrumentInputs", "window",       "ComputerKeyboard",
    "WhatsNew",    "InTime",           "InputDelays"};
constexpr std::array kKnownKeys = {
    "GameMode",          "DesktopEntryOffered", "ShowGettingStarted", "ShowQuestionNoteName",
    "ShowScale",         "ShowScaleIntervals",  "ShowTuningFeedback", "SoundEffectVolume",
    "UseGuitarNotation", "UseMidiInput",        "UseXWayland",        "UserMelodiesNextId"};

bool inGroup(const QString& key, const char* group)
{
    const QLatin1String name(group);
    return key.size() > name.size() && key.startsWith(name) && key[name.size()] == QLatin1Char('/');
}

QStringList transferableKeys(const QSettings& store)
{
    QStringList keys = store.allKeys();
    keys.removeIf([](const QString& key) { return isLocal(key); });
    return keys;
}

// The file to import, read once into a private copy: Qt keeps parsed files by name and would
// not report a format error a second time, and the file could change between check and import.
struct OpenedFile
{
    QTemporaryFile copy;
    std::unique_ptr<QSettings> settings;
};

// Everything but the values: a file that fails here leaves the store as it is.
int checkFile(const QString& path, const QString& store, OpenedFile& opened)
{
    if (isSameFile(path, store)) {
        qWarning().noquote() << "Settings import:" << path << "is the settings store itself";
        return kIsTheStore;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return kUnreadable;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return kUnreadable;
    // In pieces: one read of the limit would set aside the whole limit for a small file.
    QByteArray bytes;
    while (bytes.size() <= kMaxFileBytes) {
        const QByteArray piece = source.read(64 * 1024);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kMaxFileBytes) {
        qWarning().noquote() << "Settings import:" << path
                             << "is larger than a settings file can be";
        return kUnreadable;
    }
    opened.copy.setFileTemplate(QDir::tempPath() + QStringLiteral("/pelicorda-import-XXXXXX.ini"));
    if (!opened.copy.open() || opened.copy.write(bytes) != bytes.size() || !opened.copy.flush()) {
        qWarning().noquote() << "Settings import: couldn't make a working copy of" << path << "in"
                             << QDir::tempPath();
        return kUnreadable;
    }
    opened.settings = std::make_unique<QSettings>(opened.copy.fileName(), QSettings::IniFormat);
    QSettings& file = *opened.settings;
    if (file.status() != QSettings::NoError)
        return kUnreadable;
    bool ok = false;
    const int format = file.value(QLatin1String(kFormatKey)).toInt(&ok);
    if (!ok || format <= 0)
        return kNotAnExport;
    if (format >= kFormat + 1)
        return kNewerFormat;

    const QStringList keys = file.allKeys();
    if (keys.size() > kMaxKeys) {
        qWarning().noquote() << "Settings import:" << path << "holds" << keys.size()
                             << "keys, more than a settings file holds";
        return kUnreadable;
    }
    const auto tooLong = std::find_if(keys.begin(), keys.end(),
                                      [](const QString& k) { return k.size() > kMaxKeyLength; });
    if (tooLong != keys.end()) {
        qWarning().noquote() << "Settings import:" << path << "has a key" << tooLong->size()
                             << "characters long";
        return kUnreadable;
    }
    const QVariant expected = file.value(QLatin1String(kKeyCountKey));
    if (expected.isValid()) {
        const qsizetype present = transferableKeys(file).size();
        if (expected.toLongLong(&ok) != present || !ok) {
            qWarning().noquote() << "Settings import:" << path << "should hold"
                                 << expected.toString() << "keys but holds" << present
                                 << "(is it cut short?)";
            return kUnreadable;
        }
    }
    return kOk;
}

// Text, numbers and truth values are all the store writes outside the local keys; another typed
// value ("@Variant", "@ByteArray", "@Rect"...) or a huge one in an imported file is damage or
// mischief. (A file this process wrote reads back with the types it was written with.)
bool isPlainValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        break;
    }
    if (value.typeId() == QMetaType::QString)
        return value.toString().size() <= kMaxValueLength;
    if (value.typeId() == QMetaType::QStringList) { // an unquoted list "a, b" reads as one
        qsizetype length = 0;
        for (const QString& part : value.toStringList())
            length += part.size();
        return length <= kMaxValueLength;
    }
    return false;
}

// QSettings arrays keep their entries as "<group>/<n>/<key>" from 1 and their count as
// "<group>/size"; readers loop up to the count, so a count past the entries present is cut.
int cutArraySizes(std::map<QString, QVariant>& values)
{
    int cut = 0;
    for (auto& [key, value] : values) {
        if (!key.endsWith(QLatin1String("/size")))
            continue;
        bool ok = false;
        const qlonglong claimed = value.toLongLong(&ok);
        if (!ok || claimed <= 0)
            continue;
        const QString group = key.left(key.size() - 4);
        qlonglong present = 0;
        while (present < claimed) {
            const QString entry = group + QString::number(present + 1) + QLatin1Char('/');
            const auto next = values.lower_bound(entry);
            if (next == values.end() || !next->first.startsWith(entry))
                break;
            ++present;
        }
        if (present < claimed) {
            qWarning().noquote() << "Settings import:" << key << "claims" << claimed
                                 << "entries, the file holds" << present;
            value = QString::number(present);
            ++cut;
        }
    }
    return cut;
}

} // namespace

bool isLocal(const QString& key)
{
    for (const char* name : kLocalKeys) {
        if (key == QLatin1String(name))
            return true;
    }
    return std::any_of(kLocalGroups.begin(), kLocalGroups.end(),
                       [&](const char* group) { return inGroup(key, group); });
}

bool isKnown(const QString& key)
{
    return std::any_of(kKnownKeys.begin(), kKnownKeys.end(),
                       [&](const char* name) { return key == QLatin1String(name); }) ||
           std::any_of(kKnownGroups.begin(), kKnownGroups.end(),
                       [&](const char* group) { return inGroup(key, group); });
}

int exportTo(QSettings& source, const QString& path, const QString& appVersion)
{
    if (isSameFile(path, source.fileName())) {
        qWarning().noquote() << "Settings export:" << path << "is the settings store itself";
        return kIsTheStore;
    }
    QSettings file(path, QSettings::IniFormat);
    file.clear();
    const QStringList keys = transferableKeys(source);
    file.setValue(QLatin1String(kFormatKey), kFormat);
    file.setValue(QLatin1String(kAppVersionKey), appVersion);
    file.setValue(QLatin1String(kKeyCountKey), keys.size());
    for (const QString& key : keys)
        file.setValue(key, source.value(key));
    file.sync();
    // Qt renames a file cut short by a full disk into place and reports no error.
    QFile written(path);
    const bool whole = file.status() == QSettings::NoError && written.open(QIODevice::ReadOnly) &&
                       settingsstore::keyLinesIn(written.readAll()) == keys.size() + 3;
    if (!whole) {
        qWarning().noquote() << "Couldn't export settings to" << path;
        written.close();
        QFile::remove(path);
        return kWriteFailed;
    }
    qInfo().noquote() << "Exported settings to" << path;
    return kOk;
}

int check(const QString& path, const QSettings& store)
{
    OpenedFile opened;
    return checkFile(path, store.fileName(), opened);
}

int importFrom(const QString& path, QSettings& target, ImportReport* report)
{
    OpenedFile opened;
    if (const int result = checkFile(path, target.fileName(), opened); result != kOk)
        return result;
    const QSettings* file = opened.settings.get();

    ImportReport found;
    found.appVersion = file->value(QLatin1String(kAppVersionKey)).toString().left(64);
    std::map<QString, QVariant> values;
    for (const QString& key : transferableKeys(*file)) {
        QVariant value = file->value(key);
        if (!isPlainValue(value)) {
            qWarning().noquote() << "Settings import: left out" << key
                                 << "- its value isn't plain text";
            ++found.leftOut;
            continue;
        }
        if (!isKnown(key)) {
            ++found.unknown;
            continue;
        }
        values.emplace(key, std::move(value));
    }
    found.arraysCut = cutArraySizes(values);
    if (found.unknown > 0)
        qWarning().noquote() << "Settings import: left out" << found.unknown
                             << "keys this program does not know";

    for (const QString& key : transferableKeys(target))
        target.remove(key);
    for (const auto& [key, value] : values)
        target.setValue(key, value);
    if (!settingsstore::commit(target)) {
        qWarning().noquote() << "Couldn't write the settings imported from" << path;
        return kWriteFailed;
    }
    qInfo().noquote() << "Imported settings from" << path << "written by version"
                      << found.appVersion;
    if (report)
        *report = found;
    return kOk;
}

} // namespace settingstransfer
