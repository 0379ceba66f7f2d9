#include "storage/inputdelays.h"

#include "storage/settingsstore.h"

#include <QSettings>
#include <QUrl>

namespace inputdelays {

namespace {

constexpr auto kGroup = "InputDelays/";
// No delay a device really has is longer; a stored one past it is damage.
constexpr double kLongestMs = 1000.0;

QString storeKey(const std::string& key)
{
    // A device's name may hold a slash, which would open a group.
    return QLatin1String(kGroup) +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(key)));
}

} // namespace

std::string keyOf(bool midi, const std::string& device)
{
    return (midi ? "MIDI " : "Audio ") + (device.empty() ? std::string("(default)") : device);
}

std::optional<double> get(const QSettings& store, const std::string& key)
{
    bool ok = false;
    const double ms = store.value(storeKey(key)).toDouble(&ok);
    if (!ok || ms < -kLongestMs || ms > kLongestMs)
        return std::nullopt;
    return ms;
}

void set(QSettings& store, const std::string& key, double delayMs)
{
    store.setValue(storeKey(key), delayMs);
    settingsstore::commit(store);
}

} // namespace inputdelays
