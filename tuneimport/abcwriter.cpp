#include "tuneimport/abcwriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tuneimport {
namespace {

using music::Fraction;

// Lengths are written in eighth notes, the unit most folk tunes use.
const Fraction kUnit(1, 8);
constexpr int kMeasuresPerLine = 4;
constexpr std::size_t kMaxTitle = 200;

// The odd part of a length's denominator: 1 for plain lengths, 3 for triplets.
std::int64_t oddPart(const Fraction& f)
{
    std::int64_t d = f.denominator();
    while (d % 2 == 0)
        d /= 2;
    return d;
}

// How many notes of the common tuplets share the time of how many plain ones.
std::optional<std::pair<int, int>> tupletFor(std::int64_t odd)
{
    switch (odd) {
    case 3:
        return std::pair{3, 2};
    case 5:
        return std::pair{5, 4};
    case 7:
        return std::pair{7, 4};
    default:
        return std::nullopt;
    }
}

// A length in units as ABC writes it: "", "2", "/2", "3/2", "2/3".
std::string lengthText(const Fraction& units)
{
    const std::string top = units.numerator() == 1 ? "" : std::to_string(units.numerator());
    if (units.denominator() == 1)
        return top;
    return top + "/" + std::to_string(units.denominator());
}

std::string meterText(const Meter& m)
{
    return m.free ? "none" : fmt::format("{}/{}", m.beats, m.beatType);
}

std::string cleanTitle(const std::string& title)
{
    std::string out;
    for (const char c : title) {
        // A % would start a comment and cut the title short.
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        out += control || c == '%' ? ' ' : c;
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return "Untitled";
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    if (out.size() > kMaxTitle) {
        out.resize(kMaxTitle);
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back(); // not in the middle of a UTF-8 character
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
            out.pop_back();
    }
    return out;
}

class Writer
{
public:
    explicit Writer(const ImportedTune& t) : tune(t), fifths(t.key.fifths) {}

    std::string run();

private:
    void writeMeasure(const Measure& m, bool last);
    void writeSounds(const std::vector<const Sound*>& sounds);
    void writeNote(const Sound& s);
    void openBar(const Measure& m);
    // A space between symbols, none at the start of a line.
    void space()
    {
        if (!body.empty() && body.back() != '\n')
            body += ' ';
    }

    const ImportedTune& tune;
    std::string body;
    int fifths;
    std::map<int, int> barAlterations; // natural MIDI number -> alteration, as the reader keeps
    bool started = false;              // a note has been written
    bool pendingRepeatEnd = false;     // the last measure written closes a repeat
    bool pendingRepeatStart = false;   // a repeat opened in the leading rests
    int measuresOnLine = 0;
};

std::string Writer::run()
{
    std::string head = "X:1\n";
    head += fmt::format("T:{}\n", cleanTitle(tune.title));
    head += fmt::format("M:{}\n", meterText(tune.meter));
    head += "L:1/8\n";
    if (tune.tempo)
        head += fmt::format("Q:1/4={}\n", *tune.tempo);
    head += fmt::format("K:{}\n", keyText(tune.key));
    for (std::size_t i = 0; i < tune.measures.size(); ++i)
        writeMeasure(tune.measures[i], i + 1 == tune.measures.size());
    if (!body.empty() && body.back() != '\n')
        body += '\n';
    return head + body;
}

void Writer::openBar(const Measure& m)
{
    // What the bar line before this measure is, from how the last one ended and this begins.
    if (started) {
        space();
        body += pendingRepeatEnd ? (m.repeatStart ? ":|:" : ":|") : (m.repeatStart ? "|:" : "|");
        if (++measuresOnLine == kMeasuresPerLine) {
            body += '\n';
            measuresOnLine = 0;
        }
    } else if (m.repeatStart || pendingRepeatStart) {
        body += "|:";
    }
    pendingRepeatStart = false;
    pendingRepeatEnd = false;
    barAlterations.clear();
    if (m.ending > 0) {
        space();
        body += fmt::format("[{}", m.ending);
    }
    if (m.key) {
        fifths = m.key->fifths;
        space();
        body += fmt::format("[K:{}]", keyText(*m.key));
    }
    if (m.meter) {
        space();
        body += fmt::format("[M:{}]", meterText(*m.meter));
    }
}

void Writer::writeMeasure(const Measure& m, bool last)
{
    std::vector<const Sound*> sounds;
    for (const Sound& s : m.sounds)
        if (s.midi || started || !sounds.empty())
            sounds.push_back(&s); // leading rests are dropped: the reader starts at the first note
    const bool hasNote = std::any_of(sounds.begin(), sounds.end(),
                                     [](const Sound* s) { return s->midi.has_value(); });
    if (!started && !hasNote) {
        // Still in the leading rests: keep what the measure changes for the first real one.
        if (m.key)
            fifths = m.key->fifths;
        pendingRepeatStart = pendingRepeatStart || m.repeatStart;
        return;
    }
    openBar(m);
    started = true;
    writeSounds(sounds);
    pendingRepeatEnd = m.repeatEnd;
    if (last) {
        space();
        body += m.repeatEnd ? ":|" : "|]";
    }
}

void Writer::writeSounds(const std::vector<const Sound*>& sounds)
{
    std::size_t i = 0;
    while (i < sounds.size()) {
        const Fraction units = sounds[i]->length / kUnit;
        const auto tuplet = tupletFor(oddPart(units));
        std::size_t run = 1;
        if (tuplet) {
            while (i + run < sounds.size() &&
                   oddPart(sounds[i + run]->length / kUnit) == tuplet->first)
                ++run;
            space();
            // Three in the time of two, three notes long, is the plain (3 every reader knows.
            if (tuplet->first == 3 && run == 3)
                body += "(3";
            else
                body += fmt::format("({}:{}:{}", tuplet->first, tuplet->second, run);
        }
        for (std::size_t k = i; k < i + run; ++k) {
            const Sound& s = *sounds[k];
            Fraction written = s.length / kUnit;
            if (tuplet)
                written = written * Fraction(tuplet->first, tuplet->second);
            space();
            if (s.midi)
                writeNote(s);
            else
                body += 'z';
            body += lengthText(written);
            if (s.midi && s.tiedToNext)
                body += '-';
        }
        i += run;
    }
}

void Writer::writeNote(const Sound& s)
{
    const int midi = *s.midi;
    music::Spelling spelling = music::spellPitchClass(music::pitchClassOf(midi), fifths);
    bool shown = false;
    if (s.spelling && s.spelling->alteration >= -2 && s.spelling->alteration <= 2) {
        const int natural = midi - s.spelling->alteration;
        if (music::pitchClassOf(natural) == music::naturalPitchClass(s.spelling->letterIndex)) {
            spelling = *s.spelling;
            shown = s.showAccidental;
        }
    }
    const int natural = midi - spelling.alteration;
    const char letter = music::letterIndexToChar(spelling.letterIndex);
    const auto carried = barAlterations.find(natural);
    const int assumed = carried != barAlterations.end()
                            ? carried->second
                            : music::keySignatureAlteration(letter, fifths);
    if (shown || spelling.alteration != assumed) {
        if (spelling.alteration == 0)
            body += '=';
        else
            body += std::string(std::abs(spelling.alteration), spelling.alteration > 0 ? '^' : '_');
        barAlterations[natural] = spelling.alteration;
    }
    // Octave marks from middle C's octave: C is MIDI 60, c is 72, C, is 48, c' is 84.
    const int octave = music::octaveOf(midi, spelling.alteration);
    if (octave >= 5) {
        body += static_cast<char>(letter - 'A' + 'a');
        body += std::string(octave - 5, '\'');
    } else {
        body += letter;
        body += std::string(4 - octave, ',');
    }
}

} // namespace

std::string keyText(const abc::Key& key)
{
    const std::string tonic = music::pitchClassName(key.tonic, key.fifths);
    if (key.mode == "major")
        return tonic;
    if (key.mode == "minor")
        return tonic + "m";
    return tonic + " " + key.mode;
}

std::string writeAbc(const ImportedTune& tune)
{
    return Writer(tune).run();
}

} // namespace tuneimport
