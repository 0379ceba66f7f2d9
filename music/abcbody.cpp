// The ABC reader's music lines: notes, rests, chords, tuplets, broken rhythm, ties, bar
// accidentals, repeats and endings, and the tune they make once the repeats are played out.

#include "music/abcreader.h"

#include "music/note.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace abc::detail {

// Leaves `at` after the length. No number means 1, and a slash without a number halves, so "3/2"
// gives 1.5, "/" gives 0.5 and "//" gives 0.25. A zero divisor is ignored, and a length of zero
// falls back to 1, so the result is always positive.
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

// Turns a written multiplier into whole notes and uses up pending state: one tuplet slot and the
// broken-rhythm factor left by applyBroken. Call it exactly once per note, chord or rest, or later
// durations shift. `unitLength` must already hold a value. With a unit of 1/8, a plain note inside
// a triplet lasts 1/8 * 2/3 = 1/12.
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

// The pending tie is stored in the note it leads into, not the one it leaves; finish() decides
// whether the two really merge.
void TuneReader::addNote(int midi, double duration)
{
    marks.push_back({Mark::Kind::Note, midi, duration, tiePending, 0});
    tiePending = false;
    // An index rather than a pointer, since `marks` may reallocate as it grows.
    lastTimed = marks.size() - 1;
}

// A rest cancels a pending tie, so a note after it starts afresh even at the same pitch.
void TuneReader::addRest(double duration)
{
    marks.push_back({Mark::Kind::Rest, 0, duration, false, 0});
    tiePending = false;
    lastTimed = marks.size() - 1;
}

// Structural marks also end the bar, so its accidentals are forgotten. A tie survives a section
// end but not a repeat sign or an ending. A plain bar line adds no mark, so musicLine clears the
// accidentals itself there.
void TuneReader::addMark(Mark::Kind kind, int ending)
{
    marks.push_back({kind, 0, 0.0, false, ending});
    barAlterations.clear();
    if (kind != Mark::Kind::SectionEnd)
        tiePending = false;
}

void TuneReader::applyBroken(std::size_t run, bool longFirst)
{
    // The cap keeps a very long run of signs from shrinking the factor to zero.
    const double shortFactor = std::pow(0.5, double(std::min<std::size_t>(run, 60)));
    const double longFactor = 2.0 - shortFactor;
    if (lastTimed)
        marks[*lastTimed].duration *= longFirst ? longFactor : shortFactor;
    brokenNext = longFirst ? shortFactor : longFactor;
}

// Accidentals, a letter and octave marks; the multiplier is read after. Nothing (and the
// position unchanged past the accidentals) when no letter follows.
std::optional<int> TuneReader::readNoteAt(std::string_view s, std::size_t& at, int line,
                                          double& multiplier)
{
    // Unset differs from 0: a written "=" must override the key and the bar, while no accidental
    // at all defers to them. Repeated signs add up, so "^^" is 2.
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
    // The cast matters because toupper is undefined for negative char values, which non-ASCII
    // bytes can be.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper < 'A' || upper > 'G') {
        if (accidental)
            warnOnce(line, "accidental", "An accidental without a note was skipped");
        return std::nullopt;
    }
    static constexpr int pitchClass[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    // Capital C is 60 and small c is 72; each comma or apostrophe then moves an octave, so "C," is
    // 48.
    int natural = pitchClass[upper - 'A'] + (c == upper ? 60 : 72);
    ++at;
    while (at < s.size() && (s[at] == '\'' || s[at] == ',')) {
        natural += s[at] == '\'' ? 12 : -12;
        // Clamping at each step keeps a long run of octave marks from overflowing the int.
        natural = std::clamp(natural, -1200, 1200);
        ++at;
    }
    int alteration;
    if (accidental) {
        alteration = std::clamp(*accidental, -kMaxNumber, kMaxNumber);
        // Keyed by the unaltered pitch with its octave, so an accidental carries on to the same
        // letter in the same octave only, until the bar ends.
        barAlterations[natural] = alteration;
    } else if (const auto carried = barAlterations.find(natural); carried != barAlterations.end()) {
        alteration = carried->second;
    } else {
        alteration = music::keySignatureAlteration(upper, fifths);
    }
    multiplier = readLength(s, at);
    return std::clamp(natural + alteration, -kMaxNumber, kMaxNumber);
}

// The chord's length is its first note's multiplier times the one after the bracket, whichever
// note is on top: "[C2E]2" lasts 4 units and plays E. A chord with no readable notes adds nothing
// and uses no tuplet slot. Without a closing bracket it runs to the end of the line.
void TuneReader::readChord(std::string_view s, std::size_t& at, int line)
{
    ++at; // "["
    std::optional<int> top;
    double firstMultiplier = 1.0;
    while (at < s.size() && s[at] != ']') {
        double multiplier = 1.0;
        const std::size_t before = at;
        if (const auto midi = readNoteAt(s, at, line, multiplier)) {
            if (!top)
                firstMultiplier = multiplier;
            // At least one character is consumed on each round, here or in readNoteAt, so the loop
            // ends.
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

// Reads p notes in the time of q, applied to the next r notes; r defaults to p. "(3" gives a
// factor of 2/3 for three notes, and "(3:2:2" the same factor for two. An omitted q is chosen from
// p and, for sizes such as 5 or 7, from the metre.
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
    // Leaves any tuplet in progress untouched and avoids dividing by zero.
    if (p <= 0)
        return;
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

// `s[at]` must be a digit. Only that first digit is kept, so a list such as "1,3" counts as ending
// 1; the rest of the list is passed over.
void TuneReader::readEnding(std::string_view s, std::size_t& at)
{
    const int number = s[at] - '0';
    ++at;
    while (at < s.size() && (isDigit(s[at]) || s[at] == ',' || s[at] == '-'))
        ++at;
    addMark(Mark::Kind::Ending, number);
}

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
        // Decorations, quoted text and grace notes are dropped whole; when the closing character
        // is missing, so is the rest of the line.
        if (c == '!' || c == '+' || c == '"' || c == '{') {
            const char closing = c == '{' ? '}' : c;
            const std::size_t close = s.find(closing, at + 1);
            at = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        // A note's length is consumed with the note, so a digit or slash that gets here belongs to
        // nothing.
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
            // Letters that aren't notes leave `at` unmoved and fall through to the rest and spacer
            // branches below.
            if (at != before)
                continue; // a stray accidental, already reported
        }
        if (c == 'z' || c == 'x') {
            ++at;
            addRest(timed(readLength(s, at)));
            continue;
        }
        // Whole-bar rests bypass timed(), so they neither use a tuplet slot nor take a
        // broken-rhythm factor. "Z2" in 3/4 lasts 1.5 whole notes; in free metre a bar counts as
        // one whole note.
        if (c == 'Z' || c == 'X') {
            ++at;
            const int bars = readNumber(s, at).value_or(1);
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
        // Must run before the branches below add their own marks, so that the count covers just
        // what was read before the bar line. Later bar lines keep the first value.
        if (c == '|' || (c == ':' && (next == '|' || next == ':')) || (c == '[' && next == '|'))
            firstBarLine = firstBarLine.value_or(marks.size());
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
                barAlterations.clear();
            }
            continue;
        }
        if (c == ':' && (next == '|' || next == ':')) {
            at += 2;
            addMark(Mark::Kind::RepeatEnd);
            // Both "::" and ":|:" end one repeat and start the next, so each yields two marks in
            // that order.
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
        // The character is part of the kind, so each distinct unreadable character is reported
        // once per tune.
        warnOnce(line, std::string("char:") + c,
                 fmt::format("Couldn't read \"{}\", so it was skipped", c));
        ++at;
    }
}

// Call once, after the tune's last line: it moves `tune` into the result. The walk replays `marks`
// with a jump back at repeat ends. For "|:A|1B:|2C|]" it plays A B, jumps back, plays A, skips B
// and the repeat end inside ending 1, then resumes at ending 2 with C: A B A C.
void TuneReader::finish()
{
    // What comes before the first bar line leads into it when it fills less than a bar (an
    // anacrusis); a rest before the first note is where the tune's first bar begins.
    double written = 0.0;
    double leadingRest = 0.0;
    bool noteSeen = false;
    for (std::size_t i = 0; i < firstBarLine.value_or(0) && i < marks.size(); ++i) {
        if (marks[i].kind == Mark::Kind::Note)
            noteSeen = true;
        else if (marks[i].kind == Mark::Kind::Rest && !noteSeen)
            leadingRest += marks[i].duration;
        written += marks[i].duration;
    }
    // The tolerance keeps a full bar whose durations add up to slightly less, through rounding,
    // from counting as a pickup.
    if (meter && firstBarLine && written > 0.0 && written < meter->bar - 1e-9)
        tune.pickup = written;
    tune.leadingRest = leadingRest;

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
            // Compared with the last note played, not the last one written, since a repeat may
            // have come between. A tie to another pitch starts a new note.
            if (m.tied && !tune.notes.empty() && tune.notes.back() == m.midi) {
                tune.times.back().second += m.duration;
            } else {
                tune.notes.push_back(m.midi);
                tune.times.emplace_back(tune.notes.size() == 1 ? 0.0 : now, m.duration);
            }
            now += m.duration;
            break;
        case Mark::Kind::Rest:
            // The tune begins with its first note: a rest before it is not waited for.
            if (!skipping && !tune.notes.empty())
                now += m.duration;
            break;
        case Mark::Kind::RepeatStart:
            repeatStart = i + 1;
            explicitStart = true;
            secondPass = false;
            skipping = false;
            break;
        case Mark::Kind::RepeatEnd:
            // A repeat end inside a skipped first ending neither jumps nor ends the second pass;
            // the next ending has still to be played.
            if (skipping)
                break;
            if (!secondPass) {
                secondPass = true;
                // With a repeat start of 0 the unsigned index wraps to its largest value, and ++i
                // brings it back to 0.
                i = repeatStart - 1; // the loop's ++i lands on the repeat start
                if (repeatStart == 0)
                    i = static_cast<std::size_t>(-1);
                break;
            }
            [[fallthrough]];
        case Mark::Kind::SectionEnd:
            // After a second pass the next repeat starts from here. On a first pass, a section end
            // moves the start only when no explicit repeat sign set it, so "A||B:|" repeats B
            // alone.
            if (secondPass) {
                repeatStart = i + 1;
                explicitStart = false;
                secondPass = false;
                skipping = false;
            } else if (!explicitStart) {
                repeatStart = i + 1;
            }
            break;
        case Mark::Kind::Ending:
            // Only ending 1 on the second pass is left out; any other ending turns playing back
            // on.
            skipping = m.ending == 1 && secondPass;
            break;
        }
    }

    // The defaults are filled in before the check for notes because the warning quotes the title.
    if (tune.title.empty())
        tune.title = "Untitled";
    if (tune.keyText.empty())
        tune.keyText = "C";
    if (tune.notes.empty()) {
        warn(startLine, fmt::format("\"{}\" has no notes, so it was left out", tune.title));
        return;
    }
    out.tunes.push_back(std::move(tune));
}

} // namespace abc::detail
