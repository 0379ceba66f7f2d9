#pragma once

// A reader of Standard MIDI Files (format 0, 1 and 2) that keeps what a tune needs: each track's
// notes with their channel, the tempo, time signature and key signature events, and the names
// of tracks. Strict about the file's structure, so a damaged or cut-off file is refused with a
// message rather than read in part. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace midifile {

// Larger files are refused before they are read: a tune is a few kilobytes.
inline constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

struct Note
{
    std::int64_t start = 0; // ticks
    std::int64_t end = 0;
    int key = 60; // MIDI note number
    int velocity = 0;
    int channel = 0; // 0..15; 9 is the drums
};

struct Track
{
    std::string name;
    std::vector<Note> notes;
};

struct Tempo
{
    std::int64_t tick = 0;
    int microsecondsPerQuarter = 500000;
};

struct TimeSignature
{
    std::int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct KeySignature
{
    std::int64_t tick = 0;
    int fifths = 0;
    bool minor = false;
};

struct File
{
    int format = 0;
    int ticksPerQuarter = 480; // for time-code files, as if at 120 quarter notes a minute
    bool timeCode = false;     // the file counts in frames, so its tempo events mean nothing
    std::vector<Track> tracks;
    std::vector<Tempo> tempos; // of every track, by tick
    std::vector<TimeSignature> timeSignatures;
    std::vector<KeySignature> keySignatures;
};

// The file in `bytes`; nothing, with a sentence for the player in `error`, when it is not a
// MIDI file or is damaged.
std::optional<File> parse(std::string_view bytes, std::string* error);

} // namespace midifile
