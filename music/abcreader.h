#pragma once

// The ABC reader's own parts, shared by its two sources: abc.cpp reads a tune's header fields
// and splits the text into tunes, abcbody.cpp reads the music lines and plays the repeats out.
// Not for use outside the reader.

#include "music/abc.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace abc::detail {

bool isSpace(char c);
bool isDigit(char c);
std::string_view trim(std::string_view s);
std::optional<int> readNumber(std::string_view s, std::size_t& at);
std::optional<double> readFraction(std::string_view text);

struct Meter
{
    double bar = 0.0; // whole notes
    bool compound = false;
    music::TimeSignature signature; // as written: C is 4/4, C| 2/2, 2+3+2/8 is 7/8
};

// C, C|, none, or n/d where n may be a sum such as 2+3+2, in parentheses or not.

// The meter of an M: field; nothing for "none", no value for one unreadable.
std::optional<std::optional<Meter>> readMeter(std::string_view text);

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
    std::optional<double> unitLength;
    std::optional<Meter> meter;
    std::optional<std::string> tempoText;
    int tempoLine = 0;
    std::string firstVoice;
    bool skippingVoice = false;
    std::set<std::string> warnedKinds;
    std::map<int, int> barAlterations; // natural MIDI number -> alteration
    int tupletLeft = 0;
    double tupletFactor = 1.0;
    double brokenNext = 1.0;
    bool tiePending = false;
    std::optional<std::size_t> lastTimed; // the last note or rest, for broken rhythm
    std::vector<Mark> marks;
    std::optional<std::size_t> firstBarLine; // marks read before the first bar line
};

} // namespace abc::detail
