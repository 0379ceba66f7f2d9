#pragma once

// The program's version, "3.001", and the versions the update check meets: parsing, printing
// and ordering. A beta is written 3.002b2 and shown as "3.002 beta 2"; it comes before its
// release.

#include <optional>
#include <string>
#include <string_view>

namespace version {

// Set by the build, which gives the package the same number.
inline constexpr std::string_view kCurrent = PELICORDA_VERSION;

struct Version
{
    int major = 0;
    int minor = 0;
    int beta = 0; // 0 for a release

    bool operator==(const Version&) const = default;
};

std::optional<Version> parse(std::string_view text);
std::string toString(const Version& v);        // 3.001, 3.002b2
std::string toDisplayString(const Version& v); // 3.001, 3.002 beta 2
// The display form of a version text; any other text unchanged.
std::string displayVersion(std::string_view text);

// True when a is older than b: 3.001b5 < 3.001 < 3.002b1 < 3.002.
bool isOlder(const Version& a, const Version& b);

} // namespace version
