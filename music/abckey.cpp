/*
 * Turns key text into a signature counted in fifths, a tonic pitch class and a mode name, and
 * turns a signature and mode back into a key. Both directions match modes against one table by
 * their first three lowercased letters, so they agree on names and offsets. No state is kept
 * between calls.
 */
#include "music/abc.h"

#include <algorithm>
#include <cctype>

namespace abc {
namespace {

std::string_view trimmed(std::string_view s)
{
    // The cast matters: isspace on a negative char is undefined, and UTF-8 bytes can be negative.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct ModeInfo
{
    const char* prefix;
    const char* name;
    int offset; // fifths relative to the major key on the same tonic
};

constexpr ModeInfo kModes[] = {
    {"maj", "major", 0},  {"ion", "major", 0},       {"min", "minor", -3},
    {"aeo", "minor", -3}, {"dor", "Dorian", -2},     {"phr", "Phrygian", -4},
    {"lyd", "Lydian", 1}, {"mix", "Mixolydian", -1}, {"loc", "Locrian", -5},
};

} // namespace

bool readKey(std::string_view text, Key& key)
{
    const std::string_view t = trimmed(text);
    const std::string lower = lowered(t);
    // Empty text also succeeds, giving the default C major.
    if (t.empty() || lower == "none" || lower.rfind("hp", 0) == 0) {
        key = Key{};
        return true;
    }
    static constexpr int letterFifths[] = {3, 5, 0, 2, 4, -1, 1}; // A..G
    static constexpr int letterTonic[] = {9, 11, 0, 2, 4, 5, 7};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t.front())));
    if (letter < 'A' || letter > 'G')
        return false;
    int fifths = letterFifths[letter - 'A'];
    int tonic = letterTonic[letter - 'A'];
    std::size_t at = 1;
    // Tested on the original text, so only a lowercase b is a flat. Seven fifths make a semitone:
    // F is -1, F# is 6, and F#m ends at 3 sharps.
    if (at < t.size() && t[at] == 'b') {
        fifths -= 7;
        tonic -= 1;
        ++at;
    } else if (at < t.size() && t[at] == '#') {
        fifths += 7;
        tonic += 1;
        ++at;
    }
    while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at])))
        ++at;
    std::size_t end = at;
    while (end < t.size() && std::isalpha(static_cast<unsigned char>(t[end])))
        ++end;
    const std::string word = lowered(t.substr(at, end - at));

    std::string mode = "major";
    if (word == "m") {
        mode = "minor";
        fifths -= 3;
    } else if (word.size() >= 3) {
        // A word that matches no prefix leaves the key major and is not an error.
        for (const auto& m : kModes) {
            if (word.compare(0, 3, m.prefix) == 0) {
                mode = m.name;
                fifths += m.offset;
                break;
            }
        }
    }
    // Checked after the mode offset, so G# (8) fails but G#m (5) passes. Nothing is written to key
    // before this point.
    if (fifths < -7 || fifths > 7)
        return false;
    key.fifths = fifths;
    // Wraps Cb from -1 to 11.
    key.tonic = ((tonic % 12) + 12) % 12;
    key.mode = mode;
    return true;
}

// With no sharps and "minor", the offset -3 gives 3 * 7 = 21, so tonic 9, A.
Key keyOfSignature(int fifths, std::string_view mode)
{
    Key key;
    key.fifths = std::clamp(fifths, -7, 7);
    const std::string word = lowered(trimmed(mode));
    int offset = 0;
    for (const auto& m : kModes) {
        if (word.size() >= 3 && word.compare(0, 3, m.prefix) == 0) {
            key.mode = m.name;
            offset = m.offset;
            break;
        }
    }
    // The tonic of the major key with the same tonic lies `offset` fifths further on.
    key.tonic = ((key.fifths - offset) * 7 % 12 + 12) % 12;
    return key;
}

bool keySignatureFor(std::string_view text, int& fifths)
{
    // The scratch key leaves fifths untouched on failure.
    Key scratch;
    if (!readKey(text, scratch))
        return false;
    fifths = scratch.fifths;
    return true;
}

} // namespace abc
