#pragma once

// Finding a stored audio device name again among today's devices. Operating systems renumber
// and respace names between runs ("2- USB Audio CODEC" against "USB audio codec"), so a name
// that is not found exactly may still be found loosely, if only one device fits.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a stored device name was resolved when a stream was opened.
enum class DeviceMatch : int
{
    Default = 0,  // no name asked for: the default recording device
    Exact = 1,    // a device with exactly the stored name
    Loose = 2,    // the one device whose name matches loosely
    NotFound = 3, // not found, ambiguous, unreadable list or failed to open: the default
};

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
