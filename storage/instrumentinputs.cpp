/*
 * Keeps one input choice per instrument id in the settings store, as a "midi" and a "device" value
 * in the id's own group. set and get share the key layout, and each change is committed at once.
 */
#include "storage/instrumentinputs.h"

#include "storage/settingsstore.h"

#include <QSettings>

namespace {

constexpr auto kGroup = "InstrumentInputs";

QString key(int id, const char* field)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(kGroup), QString::number(id), QLatin1String(field));
}

} // namespace

namespace instrumentinputs {

std::optional<InstrumentInput> get(QSettings& store, int id)
{
    // set writes "midi" every time, so its absence means that nothing is stored.
    if (!store.contains(key(id, "midi")))
        return std::nullopt;
    InstrumentInput input{store.value(key(id, "midi")).toBool(),
                          store.value(key(id, "device")).toString().toStdString()};
    if (input.midi && input.device.empty())
        return std::nullopt;
    return input;
}

void set(QSettings& store, int id, const InstrumentInput& input)
{
    store.setValue(key(id, "midi"), input.midi);
    store.setValue(key(id, "device"), QString::fromStdString(input.device));
    settingsstore::commit(store);
}

void remove(QSettings& store, int id)
{
    store.remove(QStringLiteral("%1/%2").arg(QLatin1String(kGroup), QString::number(id)));
    settingsstore::commit(store);
}

void renameAudioDevice(QSettings& store, const std::string& from, const std::string& to)
{
    // Inside the groups the keys are relative, so key() with its full path can't be used here.
    // Each beginGroup needs its endGroup, or the next id would be looked up inside this one.
    store.beginGroup(QLatin1String(kGroup));
    const QString old = QString::fromStdString(from);
    for (const QString& id : store.childGroups()) {
        store.beginGroup(id);
        if (!store.value(QStringLiteral("midi")).toBool() &&
            store.value(QStringLiteral("device")).toString() == old)
            store.setValue(QStringLiteral("device"), QString::fromStdString(to));
        store.endGroup();
    }
    store.endGroup();
    settingsstore::commit(store);
}

} // namespace instrumentinputs
