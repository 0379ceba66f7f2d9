/*
 * Compares device names first byte for byte, then by a folded form that ignores case, spacing and
 * renumbering.
 */
#include "listening/devicematch.h"

#include <cctype>
#include <regex>

std::string looseAudioName(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    for (const char ch : name) {
        // The character functions are undefined for negative values, which bytes of non-ASCII
        // names can be where char is signed.
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isspace(byte)) {
            if (!folded.empty() && folded.back() != ' ')
                folded += ' ';
        } else {
            folded += static_cast<char>(std::tolower(byte));
        }
    }
    if (!folded.empty() && folded.back() == ' ')
        folded.pop_back();

    // "Microphone (3- USB  Audio)" ends up as "microphone (usb audio)"; $1 puts the bracket back.
    // Being static, the pattern is compiled once.
    static const std::regex numberPrefix(R"((^|\() ?\d+- ?)", std::regex::ECMAScript);
    return std::regex_replace(folded, numberPrefix, "$1");
}

std::optional<DeviceMatchResult> matchAudioDevice(std::string_view name,
                                                  const std::vector<std::string>& names)
{
    if (name.empty())
        return std::nullopt;
    // The whole list is tried exactly before any loose comparison, so an earlier loose fit cannot
    // win over a later exact one.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return DeviceMatchResult{i, true};
    }
    const std::string key = looseAudioName(name);
    std::optional<DeviceMatchResult> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (looseAudioName(names[i]) != key)
            continue;
        if (found)
            return std::nullopt; // ambiguous: better the default than the wrong microphone
        found = DeviceMatchResult{i, false};
    }
    return found;
}
