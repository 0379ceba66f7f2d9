#pragma once

// Finding a stored audio device name again among today's devices. Operating systems renumber
// and respace names between runs ("2- USB Audio CODEC" against "USB audio codec"), so a name
// that is not found exactly may still be found loosely, if only one device fits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DeviceMatchResult
{
    std::size_t index = 0;
    bool exact = false;

    bool operator==(const DeviceMatchResult&) const = default;
};

// Lower case, single spaces, no leading or trailing space, and no "2- " style numbers at the
// start of the name or just after "(".
std::string looseAudioName(std::string_view name);

// The first device named exactly `name`; else the only one whose loose form equals the loose
// form of `name`. Nothing for an empty name or when two devices fit loosely.
std::optional<DeviceMatchResult> matchAudioDevice(std::string_view name,
                                                  const std::vector<std::string>& names);
