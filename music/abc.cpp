// The ABC reader: the text split into tunes, and each tune's header fields (title, key, meter,
// unit length, tempo, voices); the music lines are abcbody.cpp's.

#include "music/abc.h"
#include "music/abcreader.h"

#include "music/note.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace abc {
namespace detail {

bool isSpace(char c)
{
    // The cast matters for bytes above 127, as in UTF-8 titles: where char is signed they are
    // negative, and std::isspace is undefined for such values.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns a view into the same characters, so the text behind it must outlive the result.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads decimal digits at `at`, saturating at kMaxNumber; nothing when there are none.
std::optional<int> readNumber(std::string_view s, std::size_t& at)
{
    if (at >= s.size() || !isDigit(s[at]))
        return std::nullopt;
    long value = 0;
    while (at < s.size() && isDigit(s[at])) {
        // Capped after each digit, so the value can't keep growing, yet the remaining digits are
        // still consumed and `at` ends after the whole number.
        value = std::min<long>(value * 10 + (s[at] - '0'), kMaxNumber);
        ++at;
    }
    return static_cast<int>(value);
}

// "n/d" or "n" with positive integers, the whole text.
std::optional<double> readFraction(std::string_view text)
{
    const std::string_view t = trim(text);
    std::size_t at = 0;
    const auto n = readNumber(t, at);
    if (!n || *n <= 0)
        return std::nullopt;
    if (at == t.size())
        return double(*n);
    // No spaces are accepted around the slash: "3/8" gives 0.375, but "3 / 8" is refused.
    if (t[at] != '/')
        return std::nullopt;
    ++at;
    const auto d = readNumber(t, at);
    if (!d || *d <= 0 || at != t.size())
        return std::nullopt;
    return double(*n) / double(*d);
}

// The two levels of optional differ in meaning: an empty outer one means the text couldn't be
// read, an empty inner one that the tune has no metre by its own statement.
std::optional<std::optional<Meter>> readMeter(std::string_view text)
{
    const std::string_view t = trim(text);
    if (t == "C")
        return std::optional<Meter>(Meter{1.0, false, {4, 4}});
    if (t == "C|")
        return std::optional<Meter>(Meter{1.0, false, {2, 2}});
    if (t == "none" || t == "None")
        return std::optional<Meter>();
    const auto slash = t.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view top = trim(t.substr(0, slash));
    if (top.size() >= 2 && top.front() == '(' && top.back() == ')')
        top = trim(top.substr(1, top.size() - 2));
    long numerator = 0;
    std::size_t at = 0;
    // Adds up a compound numerator: "(2+2+3)/8" gives 7 beats over 8. Spaces around a plus sign
    // are refused, as is a zero part.
    while (true) {
        const auto part = readNumber(top, at);
        if (!part || *part <= 0)
            return std::nullopt;
        numerator = std::min<long>(numerator + *part, kMaxNumber);
        if (at == top.size())
            break;
        if (top[at] != '+')
            return std::nullopt;
        ++at;
    }
    std::string_view bottom = trim(t.substr(slash + 1));
    at = 0;
    const auto d = readNumber(bottom, at);
    if (!d || *d <= 0 || at != bottom.size())
        return std::nullopt;
    const int beats = static_cast<int>(numerator);
    // For 6/8 this gives a bar of 0.75, true and {6, 8}. The flag is true for 6, 9 and 12 beats
    // but not for 3, which the first test leaves out.
    return std::optional<Meter>(
        Meter{double(numerator) / double(*d), numerator > 3 && numerator % 3 == 0, {beats, *d}});
}

// Handles one header field, which may also turn up between music lines. An unreadable L: or M:
// warns and leaves the earlier value in place; letters without a case are ignored.
void TuneReader::field(char f, std::string_view value, int line)
{
    const std::string_view v = trim(value);
    switch (f) {
    case 'X': {
        std::size_t at = 0;
        const bool negative = !v.empty() && v.front() == '-';
        if (negative)
            at = 1;
        const auto n = readNumber(v, at);
        // "-3" is kept as -3; text that doesn't start with a number gives 0.
        tune.number = n ? (negative ? -*n : *n) : 0;
        break;
    }
    case 'T':
        // Only the first title counts; later T: lines don't replace it.
        if (!hasTitle) {
            tune.title = std::string(v);
            hasTitle = true;
        }
        break;
    case 'K':
        setKey(v, line);
        break;
    case 'L':
        if (const auto length = readFraction(v))
            unitLength = *length;
        else
            warn(line, fmt::format("Couldn't read the note length \"{}\"", v));
        break;
    case 'M':
        if (const auto m = readMeter(v))
            meter = *m;
        else
            warn(line, fmt::format("Couldn't read the metre \"{}\"", v));
        break;
    case 'Q':
        // Only stored here, because a tempo without a beat needs the unit length, and an L: line
        // may still follow. The first Q: wins, and its line number is kept for a warning given
        // later.
        if (!bodyStarted && !tempoText) {
            std::string text;
            bool quoted = false;
            // Drops quoted words, so `"Allegro" 1/4=120` becomes `1/4=120`.
            for (const char c : v) {
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted)
                    text += c;
            }
            tempoText = std::string(trim(text));
            tempoLine = line;
        }
        break;
    case 'V': {
        const std::string_view name = v.substr(0, std::min(v.size(), v.find_first_of(" \t")));
        // The first V: met names the voice to keep. A later V: with the same name switches reading
        // back on, and any other name switches it off.
        if (firstVoice.empty()) {
            firstVoice = std::string(name);
            skippingVoice = false;
        } else if (name == firstVoice) {
            skippingVoice = false;
        } else {
            skippingVoice = true;
            warnOnce(line, "voices", fmt::format("Only the first voice ({}) is used", firstVoice));
        }
        break;
    }
    default:
        break;
    }
}

// The first K: ends the header: it sets the tune's key and starts the body. Later ones change only
// `fifths`, so the tune keeps the key it began in.
void TuneReader::setKey(std::string_view value, int line)
{
    Key key;
    if (!readKey(value, key)) {
        warn(line, fmt::format("Couldn't read the key \"{}\", so C major is used", value));
        // Clears whatever the failed read may have left in `key`.
        key = Key{};
    }
    fifths = key.fifths;
    if (!bodyStarted) {
        tune.keyText = value.empty() ? "C" : std::string(value);
        tune.key = key;
        startBody();
    }
}

// The order matters: the default unit length depends on the metre, and readTempo uses the unit
// length.
void TuneReader::startBody()
{
    bodyStarted = true;
    if (meter)
        tune.meter = meter->signature;
    // Without an L: line, a bar shorter than 0.75 gives sixteenths and any other eighths: 2/4 is
    // 0.5, so 1/16, while 3/4 and 6/8 are exactly 0.75, so 1/8. No metre also gives 1/8.
    if (!unitLength)
        unitLength = meter && meter->bar < 0.75 ? 1.0 / 16.0 : 1.0 / 8.0;
    if (tempoText)
        readTempo(tempoLine);
}

// Needs tempoText and unitLength to be set. Without an equals sign, the number counts unit lengths
// per minute.
void TuneReader::readTempo(int line)
{
    const std::string& text = *tempoText;
    const auto equals = text.find('=');
    double beat = *unitLength;
    std::string_view number = text;
    bool ok = true;
    if (equals != std::string::npos) {
        beat = 0.0;
        std::string_view beats = trim(std::string_view(text).substr(0, equals));
        number = std::string_view(text).substr(equals + 1);
        std::size_t at = 0;
        // Adds up the note lengths before the equals sign: "1/4 1/8=80" makes a beat of 0.375.
        // With nothing there the beat stays 0 and is refused below.
        while (at < beats.size() && ok) {
            while (at < beats.size() && isSpace(beats[at]))
                ++at;
            const std::size_t end = std::min(beats.size(), beats.find(' ', at));
            if (end > at) {
                const auto part = readFraction(beats.substr(at, end - at));
                ok = part.has_value();
                beat += part.value_or(0.0);
            }
            at = end;
        }
    }
    number = trim(number);
    std::size_t at = 0;
    const auto perMinute = readNumber(number, at);
    // The factor 4 turns whole notes into quarter notes per minute: "3/8=60" gives 0.375 * 60 * 4
    // = 90. Anything left after the number, as in "120 bpm", makes the tempo unreadable.
    if (ok && perMinute && at == number.size() && *perMinute > 0 && beat > 0.0)
        tune.tempo = beat * *perMinute * 4.0;
    else
        warn(line, fmt::format("Couldn't read the tempo \"{}\"", text));
}

} // namespace detail

namespace {

using namespace detail;

bool isFieldLine(std::string_view content)
{
    if (content.size() < 2 || content[1] != ':')
        return false;
    const char c = content[0];
    // Of the small letters only these four count as fields, so a music line such as "e:|" stays
    // music.
    return (c >= 'A' && c <= 'Z') || c == 'm' || c == 'r' || c == 's' || c == 'w';
}

} // namespace

ParseResult parse(std::string_view text)
{
    // Split into lines, dropping a trailing carriage return.
    std::vector<std::string_view> lines;
    // The lines are views into `text`. After a final newline the loop runs once more and adds an
    // empty line, which is taken off below.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.size(), text.find('\n', at));
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.size())
            break;
        at = end + 1;
    }
    if (!text.empty() && text.back() == '\n')
        lines.pop_back();

    // One X: line anywhere makes the text a collection, in which lines outside a tune are ignored.
    // Without one, the whole text is read as a single tune.
    const bool collection = std::any_of(lines.begin(), lines.end(), [](std::string_view l) {
        return trim(l).substr(0, 2) == "X:";
    });

    ParseResult result;
    std::optional<TuneReader> open;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string_view raw = lines[i];
        const std::string_view content = trim(raw.substr(0, raw.find('%')));
        // Judged from the raw line, so a line holding only a comment is not blank and doesn't end
        // a tune.
        const bool blank = trim(raw).empty();

        if (collection && content.substr(0, 2) == "X:") {
            // A new X: ends the tune before it even with no blank line between. finish() must come
            // first, as emplace destroys the old reader.
            if (open)
                open->finish();
            open.emplace(result, number);
        } else if (!collection && !open && !blank) {
            open.emplace(result, number); // the whole text is one tune, from its first line
        } else if (blank) {
            // A blank line ends a tune only in a collection; in a single tune it is skipped and
            // reading goes on.
            if (collection && open) {
                open->finish();
                open.reset();
            }
            continue;
        }
        if (!open)
            continue;
        // Comment lines are kept in the tune's source too, so this comes before the test that
        // skips them.
        open->addSource(raw);
        if (content.empty())
            continue; // a comment
        if (isFieldLine(content))
            open->field(content[0], content.substr(2), number);
        else
            open->musicLine(content, number);
    }
    // The last tune often has no blank line after it, so the end of the text closes it.
    if (open)
        open->finish();
    return result;
}

} // namespace abc
