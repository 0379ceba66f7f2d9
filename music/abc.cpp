/*
 * Reads tunes in ABC notation into single lines of MIDI notes, with start times and durations in
 * whole notes. parse() cuts the text into lines and gives each tune a TuneReader, which takes
 * fields through field() and music through musicLine(). The music first becomes a flat list of
 * marks, and finish() walks that list to play out the repeats and hand over the tune. Key, metre,
 * note length, ties and tuplets carry over from line to line, so the lines must come in order and
 * finish() last. Trouble in the text is reported through warnings, and reading goes on.
 */
#include "music/abc.h"

#include "music/note.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace abc {
namespace {

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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
    // The whole run of digits is consumed even after the value has hit the limit, so the caller
    // doesn't meet leftover digits. Capping at each step keeps the multiplication from
    // overflowing.
    long value = 0;
    while (at < s.size() && isDigit(s[at])) {
        value = std::min<long>(value * 10 + (s[at] - '0'), kMaxNumber);
        ++at;
    }
    return static_cast<int>(value);
}

// "n/d" or "n" with positive integers, the whole text.
std::optional<double> readFraction(std::string_view text)
{
    // Only the ends are trimmed: " 1/8 " gives 0.125, while "1 / 8" is refused at the inner space.
    // A zero above or below the line is refused too.
    const std::string_view t = trim(text);
    std::size_t at = 0;
    const auto n = readNumber(t, at);
    if (!n || *n <= 0)
        return std::nullopt;
    if (at == t.size())
        return double(*n);
    if (t[at] != '/')
        return std::nullopt;
    ++at;
    const auto d = readNumber(t, at);
    if (!d || *d <= 0 || at != t.size())
        return std::nullopt;
    return double(*n) / double(*d);
}

struct Meter
{
    double bar = 0.0; // whole notes
    bool compound = false;
};

// C, C|, none, or n/d where n may be a sum such as 2+3+2, in parentheses or not.
std::optional<std::optional<Meter>> readMeter(std::string_view text)
{
    // Two levels of optional: an empty outer one means unreadable text, an empty inner one a tune
    // without metre. field() stores the inner value, so "none" clears an earlier metre.
    const std::string_view t = trim(text);
    if (t == "C" || t == "C|")
        return std::optional<Meter>(Meter{1.0, false});
    if (t == "none" || t == "None")
        return std::optional<Meter>();
    const auto slash = t.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    // For "(2+3+2)/8" the brackets go and the parts add up to 7, so the bar is 7/8 = 0.875 of a
    // whole note. Each part must be positive, and spaces around the plus signs make the text
    // unreadable.
    std::string_view top = trim(t.substr(0, slash));
    if (top.size() >= 2 && top.front() == '(' && top.back() == ')')
        top = trim(top.substr(1, top.size() - 2));
    long numerator = 0;
    std::size_t at = 0;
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
    // 6, 9 and 12 beats are compound; 3 is excluded, so 3/4 and 3/8 stay simple.
    return std::optional<Meter>(
        Meter{double(numerator) / double(*d), numerator > 3 && numerator % 3 == 0});
}

// What the music lines become before repeats are played out.
struct Mark
{
    enum class Kind
    {
        Note,
        Rest,
        RepeatStart,
        RepeatEnd,
        SectionEnd,
        Ending
    };
    Kind kind;
    int midi = 0;
    double duration = 0.0;
    // Set when a tie came before this note; finish() joins it to the note before if the pitch is
    // the same.
    bool tied = false;
    int ending = 0;
};

class TuneReader
{
public:
    TuneReader(ParseResult& result, int firstLine) : out(result), startLine(firstLine) {}

    void addSource(std::string_view raw)
    {
        tune.source.append(raw);
        tune.source += '\n';
    }

    void field(char field, std::string_view value, int line);
    void musicLine(std::string_view text, int line);
    void finish();

private:
    void warn(int line, std::string message) { out.warnings.push_back({line, std::move(message)}); }
    void warnOnce(int line, const std::string& kind, std::string message)
    {
        if (warnedKinds.insert(kind).second)
            warn(line, std::move(message));
    }
    void startBody();
    void setKey(std::string_view value, int line);
    void readTempo(int line);

    double readLength(std::string_view s, std::size_t& at);
    double timed(double written);
    void addNote(int midi, double duration);
    void addRest(double duration);
    void addMark(Mark::Kind kind, int ending = 0);
    void applyBroken(std::size_t run, bool longFirst);
    std::optional<int> readNoteAt(std::string_view s, std::size_t& at, int line,
                                  double& multiplier);
    void readChord(std::string_view s, std::size_t& at, int line);
    void readTuplet(std::string_view s, std::size_t& at);
    void readEnding(std::string_view s, std::size_t& at);

    ParseResult& out;
    int startLine;
    Tune tune;
    bool hasTitle = false;
    bool bodyStarted = false;
    int fifths = 0;
    // Set by L: or, failing that, by startBody(). timed() dereferences it unchecked, so the body
    // must have started before a note is read; musicLine() sees to that.
    std::optional<double> unitLength;
    std::optional<Meter> meter;
    // The Q: text waits here until startBody(), because a tempo without a beat depends on the note
    // length, and L: may follow Q:.
    std::optional<std::string> tempoText;
    int tempoLine = 0;
    std::string firstVoice;
    bool skippingVoice = false;
    std::set<std::string> warnedKinds;
    std::map<int, int> barAlterations; // natural MIDI number -> alteration
    int tupletLeft = 0;
    double tupletFactor = 1.0;
    // Factor for the next note or rest, left by > or < and reset to 1 once used.
    double brokenNext = 1.0;
    bool tiePending = false;
    std::optional<std::size_t> lastTimed; // the last note or rest, for broken rhythm
    std::vector<Mark> marks;
};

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
        tune.number = n ? (negative ? -*n : *n) : 0;
        break;
    }
    case 'T':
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
        if (!bodyStarted && !tempoText) {
            std::string text;
            bool quoted = false;
            // Words in quotes are dropped: "Allegro" 1/4=120 leaves 1/4=120.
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
        // The name ends at the first space or tab, since properties such as clef=bass may follow.
        // min() turns npos into the end of the text.
        const std::string_view name = v.substr(0, std::min(v.size(), v.find_first_of(" \t")));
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

void TuneReader::setKey(std::string_view value, int line)
{
    Key key;
    if (!readKey(value, key)) {
        warn(line, fmt::format("Couldn't read the key \"{}\", so C major is used", value));
        key = Key{};
    }
    // Only the first key opens the body and is recorded as the tune's; a later one just changes
    // the alterations of the notes after it.
    fifths = key.fifths;
    if (!bodyStarted) {
        tune.keyText = value.empty() ? "C" : std::string(value);
        tune.key = key;
        startBody();
    }
}

void TuneReader::startBody()
{
    bodyStarted = true;
    // The usual ABC default: 2/4 is 0.5, below 0.75, and gives sixteenths; 6/8 is exactly 0.75 and
    // gives eighths, as does a tune without metre.
    if (!unitLength)
        unitLength = meter && meter->bar < 0.75 ? 1.0 / 16.0 : 1.0 / 8.0;
    if (tempoText)
        readTempo(tempoLine);
}

void TuneReader::readTempo(int line)
{
    const std::string& text = *tempoText;
    const auto equals = text.find('=');
    // Without "=" the number counts note lengths, so the unit length is the beat.
    double beat = *unitLength;
    std::string_view number = text;
    bool ok = true;
    if (equals != std::string::npos) {
        beat = 0.0;
        std::string_view beats = trim(std::string_view(text).substr(0, equals));
        number = std::string_view(text).substr(equals + 1);
        std::size_t at = 0;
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
    // The tempo is in quarter notes per minute, hence the 4: "3/8=80" gives 0.375 * 80 * 4 = 120.
    // Trailing text such as "120 bpm", or an empty beat as in "=120", is refused with a warning.
    if (ok && perMinute && at == number.size() && *perMinute > 0 && beat > 0.0)
        tune.tempo = beat * *perMinute * 4.0;
    else
        warn(line, fmt::format("Couldn't read the tempo \"{}\"", text));
}

// Each slash without a number halves: "3/2" gives 1.5, "/" 0.5, "//" 0.25, and no length at all
// gives 1. A zero divisor is passed over and a zero length becomes 1, so the multiplier is always
// positive.
double TuneReader::readLength(std::string_view s, std::size_t& at)
{
    double multiplier = readNumber(s, at).value_or(1);
    while (at < s.size() && s[at] == '/') {
        ++at;
        if (const auto d = readNumber(s, at)) {
            if (*d > 0)
                multiplier /= *d;
        } else {
            multiplier /= 2.0;
        }
    }
    return multiplier > 0.0 ? multiplier : 1.0;
}

// Uses up one place of a running tuplet and the pending broken-rhythm factor, so call it exactly
// once for each note or rest, in the order written. A triplet eighth comes to 0.125 * 2 / 3, about
// 0.083.
double TuneReader::timed(double written)
{
    double duration = written * *unitLength;
    if (tupletLeft > 0) {
        duration *= tupletFactor;
        --tupletLeft;
    }
    duration *= brokenNext;
    brokenNext = 1.0;
    return duration;
}

void TuneReader::addNote(int midi, double duration)
{
    marks.push_back({Mark::Kind::Note, midi, duration, tiePending, 0});
    tiePending = false;
    lastTimed = marks.size() - 1;
}

void TuneReader::addRest(double duration)
{
    marks.push_back({Mark::Kind::Rest, 0, duration, false, 0});
    tiePending = false;
    lastTimed = marks.size() - 1;
}

void TuneReader::addMark(Mark::Kind kind, int ending)
{
    marks.push_back({kind, 0, 0.0, false, ending});
    // Accidentals last to the bar line, and these marks end a bar's accidentals too. A tie goes on
    // across a double bar but is dropped at a repeat or an ending.
    barAlterations.clear();
    if (kind != Mark::Kind::SectionEnd)
        tiePending = false;
}

void TuneReader::applyBroken(std::size_t run, bool longFirst)
{
    // The two factors add up to 2, so two equal notes keep their total length: A>B gives 1.5 and
    // 0.5, A>>B gives 1.75 and 0.25. The cap of 60 keeps the short factor above zero.
    const double shortFactor = std::pow(0.5, double(std::min<std::size_t>(run, 60)));
    const double longFactor = 2.0 - shortFactor;
    // The note before is already in the list and is changed there; the one after isn't read yet,
    // so its factor waits for timed().
    if (lastTimed)
        marks[*lastTimed].duration *= longFirst ? longFactor : shortFactor;
    brokenNext = longFirst ? shortFactor : longFactor;
}

// Accidentals, a letter and octave marks; the multiplier is read after. Nothing (and the
// position unchanged past the accidentals) when no letter follows.
std::optional<int> TuneReader::readNoteAt(std::string_view s, std::size_t& at, int line,
                                          double& multiplier)
{
    // Empty means no sign was written, which differs from 0, an explicit natural that overrides
    // the key signature. "^^" counts up to 2.
    std::optional<int> accidental;
    while (at < s.size() && (s[at] == '^' || s[at] == '_' || s[at] == '=')) {
        if (s[at] == '^')
            accidental = accidental.value_or(0) + 1;
        else if (s[at] == '_')
            accidental = accidental.value_or(0) - 1;
        else
            accidental = 0;
        ++at;
    }
    const char c = at < s.size() ? s[at] : '\0';
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper < 'A' || upper > 'G') {
        if (accidental)
            warnOnce(line, "accidental", "An accidental without a note was skipped");
        return std::nullopt;
    }
    static constexpr int pitchClass[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    // Capitals start at middle C, 60, and small letters an octave higher: C gives 60, A 69 and b
    // 83.
    int natural = pitchClass[upper - 'A'] + (c == upper ? 60 : 72);
    ++at;
    while (at < s.size() && (s[at] == '\'' || s[at] == ',')) {
        natural += s[at] == '\'' ? 12 : -12;
        natural = std::clamp(natural, -1200, 1200);
        ++at;
    }
    int alteration;
    if (accidental) {
        alteration = std::clamp(*accidental, -kMaxNumber, kMaxNumber);
        // Kept by pitch with its octave: after ^F (65 + 1) a later F in the bar is sharp as well,
        // while f, 77, still follows the key signature.
        barAlterations[natural] = alteration;
    } else if (const auto carried = barAlterations.find(natural); carried != barAlterations.end()) {
        alteration = carried->second;
    } else {
        alteration = music::keySignatureAlteration(upper, fifths);
    }
    multiplier = readLength(s, at);
    return std::clamp(natural + alteration, -kMaxNumber, kMaxNumber);
}

void TuneReader::readChord(std::string_view s, std::size_t& at, int line)
{
    ++at; // "["
    std::optional<int> top;
    // The length of a chord is that of its first note times the one after the bracket: [C2E2G2]2
    // plays G for 4 units.
    double firstMultiplier = 1.0;
    while (at < s.size() && s[at] != ']') {
        double multiplier = 1.0;
        // If readNoteAt() took stray accidentals but found no letter, `at` has moved already; only
        // when it hasn't is a character skipped. That way the loop moves on at each turn.
        const std::size_t before = at;
        if (const auto midi = readNoteAt(s, at, line, multiplier)) {
            if (!top)
                firstMultiplier = multiplier;
            top = std::max(top.value_or(*midi), *midi);
        } else if (at == before) {
            ++at; // anything else inside the brackets is passed over
        }
    }
    if (at < s.size())
        ++at; // "]"
    const double after = readLength(s, at);
    warnOnce(line, "chords", "Chords such as [CEG] are played as their top note");
    if (top)
        addNote(*top, timed(firstMultiplier * after));
}

void TuneReader::readTuplet(std::string_view s, std::size_t& at)
{
    ++at; // "("
    const int p = readNumber(s, at).value_or(0);
    int q = 0;
    int r = p;
    if (at < s.size() && s[at] == ':') {
        ++at;
        q = readNumber(s, at).value_or(0);
        if (at < s.size() && s[at] == ':') {
            ++at;
            r = readNumber(s, at).value_or(p);
        }
    }
    if (p <= 0)
        return;
    // Also applies to a blank q, as in "(3::2". A plain "(3" puts 3 notes in the time of 2, a
    // factor of 2/3; "(5" gives 3/5 in 6/8 and 2/5 in 4/4.
    if (q == 0) {
        if (p == 2 || p == 4 || p == 8)
            q = 3;
        else if (p == 3 || p == 6)
            q = 2;
        else
            q = meter && meter->compound ? 3 : 2;
    }
    tupletFactor = double(q) / double(p);
    tupletLeft = r;
}

void TuneReader::readEnding(std::string_view s, std::size_t& at)
{
    // The caller has checked that a digit stands here. In a list such as "1,3" the first digit
    // alone counts, and the rest is passed over.
    const int number = s[at] - '0';
    ++at;
    while (at < s.size() && (isDigit(s[at]) || s[at] == ',' || s[at] == '-'))
        ++at;
    addMark(Mark::Kind::Ending, number);
}

// Goes through the line one symbol at a time. Each branch must move `at` on, or the loop wouldn't
// end, and their order matters: decorations come before letters, inline fields before endings and
// chords.
void TuneReader::musicLine(std::string_view s, int line)
{
    if (!bodyStarted) {
        warn(line, "No K: (key) line before the notes, so they're read in C major");
        setKey("C", line);
    }
    static const std::string_view ignored = "$)\\`";
    static const std::string_view decorations = ".~HLMOPSTuv";
    std::size_t at = 0;
    while (at < s.size()) {
        const char c = s[at];
        const char next = at + 1 < s.size() ? s[at + 1] : '\0';

        // An inline field: [K:G], [L:1/16], [V:1].
        if (c == '[' && at + 2 < s.size() && s[at + 2] == ':' &&
            std::isalpha(static_cast<unsigned char>(next))) {
            // Read even in a skipped voice, since a field such as [V:1] can bring the first voice
            // back. Without a closing bracket the field runs to the end of the line.
            const std::size_t close = s.find(']', at);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            field(next, s.substr(at + 3, end - (at + 3)), line);
            at = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (skippingVoice) {
            ++at;
            continue;
        }
        if (isSpace(c) || ignored.find(c) != std::string_view::npos) {
            ++at;
            continue;
        }
        if (c == '!' || c == '+' || c == '"' || c == '{') {
            // Decorations, quoted chord names and grace notes take no time here. If the closing
            // sign is missing, the rest of the line is passed over.
            const char closing = c == '{' ? '}' : c;
            const std::size_t close = s.find(closing, at + 1);
            at = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (decorations.find(c) != std::string_view::npos || isDigit(c) || c == '/') {
            ++at;
            continue;
        }
        if (c == '^' || c == '_' || c == '=' || std::isalpha(static_cast<unsigned char>(c))) {
            const std::size_t before = at;
            double multiplier = 1.0;
            if (const auto midi = readNoteAt(s, at, line, multiplier)) {
                addNote(*midi, timed(multiplier));
                continue;
            }
            if (at != before)
                continue; // a stray accidental, already reported
        }
        if (c == 'z' || c == 'x') {
            ++at;
            addRest(timed(readLength(s, at)));
            continue;
        }
        if (c == 'Z' || c == 'X') {
            ++at;
            const int bars = readNumber(s, at).value_or(1);
            // Whole bars bypass timed(), so a running tuplet doesn't touch them. Z4 in 3/4 lasts 4
            // * 0.75 = 3 whole notes; without a metre a bar counts as one.
            addRest(bars * (meter ? meter->bar : 1.0));
            continue;
        }
        if (c == 'y') {
            ++at;
            while (at < s.size() && (isDigit(s[at]) || s[at] == '/'))
                ++at;
            continue;
        }
        if (c == '-') {
            tiePending = true;
            ++at;
            continue;
        }
        if (c == '>' || c == '<') {
            std::size_t run = 0;
            while (at < s.size() && s[at] == c) {
                ++run;
                ++at;
            }
            applyBroken(run, c == '>');
            continue;
        }
        if (c == '(') {
            if (isDigit(next))
                readTuplet(s, at);
            else
                ++at; // a slur
            continue;
        }
        if (c == '|') {
            at += 1;
            if (next == ':') {
                ++at;
                addMark(Mark::Kind::RepeatStart);
            } else if (next == '|' || next == ']') {
                ++at;
                addMark(Mark::Kind::SectionEnd);
            } else if (isDigit(next)) {
                barAlterations.clear();
                readEnding(s, at);
            } else {
                // A plain bar line leaves no mark, as it has no part in the repeats; it just ends
                // the accidentals.
                barAlterations.clear();
            }
            continue;
        }
        if (c == ':' && (next == '|' || next == ':')) {
            at += 2;
            addMark(Mark::Kind::RepeatEnd);
            // "::" and ":|:" end one repeat and open the next, so they leave two marks; ":|2"
            // leaves the repeat end and then the ending.
            if (next == ':') {
                addMark(Mark::Kind::RepeatStart);
            } else if (at < s.size() && s[at] == ':') {
                ++at;
                addMark(Mark::Kind::RepeatStart);
            } else if (at < s.size() && s[at] == ']') {
                ++at;
            } else if (at < s.size() && isDigit(s[at])) {
                readEnding(s, at);
            }
            continue;
        }
        if (c == '[') {
            if (next == '|') {
                at += 2;
                addMark(Mark::Kind::SectionEnd);
            } else if (isDigit(next)) {
                ++at;
                readEnding(s, at);
            } else {
                readChord(s, at, line);
            }
            continue;
        }
        warnOnce(line, std::string("char:") + c,
                 fmt::format("Couldn't read \"{}\", so it was skipped", c));
        ++at;
    }
}

// Walks the marks as a player would. In "A |1 B :|2 C" it plays A and B, jumps back at the repeat
// end, plays A, skips B because the first ending is over, and goes on with C: A B A C.
void TuneReader::finish()
{
    double now = 0.0;
    std::size_t repeatStart = 0;
    bool explicitStart = false;
    bool secondPass = false;
    bool skipping = false;
    // Each jump back starts a second pass that can only end further on, so the walk ends;
    // the step limit is a guard all the same.
    const std::size_t stepLimit = 4 * marks.size() + 16;
    std::size_t steps = 0;
    for (std::size_t i = 0;
         i < marks.size() && tune.notes.size() < kMaxNotes && steps++ < stepLimit; ++i) {
        const Mark& m = marks[i];
        switch (m.kind) {
        case Mark::Kind::Note:
            if (skipping)
                break;
            // A tie to a different pitch starts a new note as usual. A joined note only lengthens
            // the last entry, so `notes` and `times` keep the same size.
            if (m.tied && !tune.notes.empty() && tune.notes.back() == m.midi) {
                tune.times.back().second += m.duration;
            } else {
                tune.notes.push_back(m.midi);
                tune.times.emplace_back(tune.notes.size() == 1 ? 0.0 : now, m.duration);
            }
            now += m.duration;
            break;
        case Mark::Kind::Rest:
            if (!skipping)
                now += m.duration;
            break;
        case Mark::Kind::RepeatStart:
            repeatStart = i + 1;
            explicitStart = true;
            secondPass = false;
            skipping = false;
            break;
        case Mark::Kind::RepeatEnd:
            // While the first ending is skipped, its repeat sign mustn't send the player back
            // again.
            if (skipping)
                break;
            if (!secondPass) {
                secondPass = true;
                i = repeatStart - 1; // the loop's ++i lands on the repeat start
                // The start of the list needs the value that ++i wraps to 0, which is well defined
                // for an unsigned type.
                if (repeatStart == 0)
                    i = static_cast<std::size_t>(-1);
                break;
            }
            [[fallthrough]];
        case Mark::Kind::SectionEnd:
            if (secondPass) {
                repeatStart = i + 1;
                explicitStart = false;
                secondPass = false;
                skipping = false;
            } else if (!explicitStart) {
                // Without a |: the repeat goes back to the last double bar. After a |: the start
                // doesn't move, so "|: A || B :|" repeats both parts.
                repeatStart = i + 1;
            }
            break;
        case Mark::Kind::Ending:
            // Just the first ending depends on the pass; any other number plays whenever it's
            // reached.
            skipping = m.ending == 1 && secondPass;
            break;
        }
    }

    if (tune.title.empty())
        tune.title = "Untitled";
    if (tune.keyText.empty())
        tune.keyText = "C";
    if (tune.notes.empty()) {
        warn(startLine, fmt::format("\"{}\" has no notes, so it was left out", tune.title));
        return;
    }
    // Moves the tune out, so the reader is spent; parse() replaces or destroys it afterwards.
    out.tunes.push_back(std::move(tune));
}

bool isFieldLine(std::string_view content)
{
    if (content.size() < 2 || content[1] != ':')
        return false;
    const char c = content[0];
    return (c >= 'A' && c <= 'Z') || c == 'm' || c == 'r' || c == 's' || c == 'w';
}

} // namespace

ParseResult parse(std::string_view text)
{
    // Split into lines, dropping a trailing carriage return.
    std::vector<std::string_view> lines;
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
    // The newline at the end would otherwise count as one more, empty line.
    if (!text.empty() && text.back() == '\n')
        lines.pop_back();

    // An X: line anywhere makes the text a collection: a tune runs from its X: to a blank line or
    // the next X:, and what lies between tunes is ignored. Without one, the whole text is a single
    // tune and blank lines don't end it.
    const bool collection = std::any_of(lines.begin(), lines.end(), [](std::string_view l) {
        return trim(l).substr(0, 2) == "X:";
    });

    ParseResult result;
    std::optional<TuneReader> open;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string_view raw = lines[i];
        // A % starts a comment. `blank` is judged on the raw line, so a line with nothing but a
        // comment doesn't end a tune.
        const std::string_view content = trim(raw.substr(0, raw.find('%')));
        const bool blank = trim(raw).empty();

        if (collection && content.substr(0, 2) == "X:") {
            if (open)
                open->finish();
            // emplace() destroys the reader before it, so that one must have finished first.
            open.emplace(result, number);
        } else if (!collection && !open && !blank) {
            open.emplace(result, number); // the whole text is one tune, from its first line
        } else if (blank) {
            if (collection && open) {
                open->finish();
                open.reset();
            }
            continue;
        }
        if (!open)
            continue;
        open->addSource(raw);
        if (content.empty())
            continue; // a comment
        if (isFieldLine(content))
            open->field(content[0], content.substr(2), number);
        else
            open->musicLine(content, number);
    }
    if (open)
        open->finish();
    return result;
}

} // namespace abc
