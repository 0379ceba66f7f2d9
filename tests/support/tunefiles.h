#pragma once

// Files of other programs' formats for the import tests: a Standard MIDI File built event by
// event, and small writers that turn a tune as the ABC reader gives it into a MIDI file and a
// MusicXML score, to read back through the importer.

#include "music/abc.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testtunes {

class SmfBuilder
{
public:
    explicit SmfBuilder(int format = 1, int ticksPerQuarter = 480);

    // Starts the next track; each is closed with its end-of-track event by bytes().
    void track();
    // An event's raw bytes after `delta` ticks; running status is the caller's to use.
    void event(std::uint32_t delta, std::initializer_list<int> bytes);
    void meta(std::uint32_t delta, int type, const std::string& data);
    void name(const std::string& text) { meta(0, 0x03, text); }
    void tempo(std::uint32_t delta, int microsecondsPerQuarter);
    void timeSignature(std::uint32_t delta, int numerator, int denominator);
    void keySignature(std::uint32_t delta, int fifths, bool minor);

    std::string bytes() const;

private:
    void variable(std::uint32_t value);

    int format;
    int ticksPerQuarter;
    std::vector<std::string> tracks;
};

inline constexpr int kWriterTicksPerQuarter = 960;

// Format 1: a conductor track with the title, tempo, 4/4 and the key, and the notes on
// channel 1 of a second track, written with running status.
std::string midiFileFor(const abc::Tune& tune);

// A partwise score of one part in 4/4 bars, notes tied over bar lines and spelled in the key.
std::string musicXmlFor(const abc::Tune& tune);

// A zip archive holding each (name, content) pair, as a compressed MusicXML file is.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace testtunes
