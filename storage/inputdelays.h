#pragma once

// The delay each input was measured at (listening/inputdelay.h), kept in the settings store
// under "InputDelays/", one key per device (its name encoded to be a key). A delay belongs to
// this computer's devices, so it is not carried by a settings export. GUI thread only.

#include <optional>
#include <string>

class QSettings;

namespace inputdelays {

// The key of an input: its kind and its device's name.
std::string keyOf(bool midi, const std::string& device);

std::optional<double> get(const QSettings& store, const std::string& key);
void set(QSettings& store, const std::string& key, double delayMs);

} // namespace inputdelays
