/*
 * Turns the bytes of a MIDI file into a File. parse() checks the size and the header, then walks
 * the chunks and hands each track to readTrack(), which appends a Track and adds tempo and
 * signature events to lists the whole file shares. Both read through Bytes, a cursor that throws
 * Damaged when a read would pass the end of its data; parse() catches that, so a caller gets
 * nothing rather than a partial File. The shared lists are sorted by tick only after the last
 * track, because tracks follow one another in the file but each counts from tick 0.
 */
#include "tuneimport/midifile.h"
#include "tuneimport/saidtext.h"

using tuneimport::said;

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace midifile {
namespace {

constexpr std::size_t kMaxTracks = 1024;

// Thrown inside the reader and turned into the message parse() returns.
struct Damaged : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Bytes
{
public:
    // `offset` is where `data` begins in the whole file, so offset() gives positions in the file
    // and not in the chunk.
    Bytes(std::string_view data, std::size_t offset) : data(data), base(offset) {}

    bool atEnd() const { return at >= data.size(); }
    std::size_t offset() const { return base + at; }

    int byte()
    {
        if (at >= data.size())
            throw Damaged("a track ends in the middle of an event.");
        // Through unsigned char, since a plain char may be signed and 0x90 would come out
        // negative.
        return static_cast<unsigned char>(data[at++]);
    }
    std::uint32_t bigEndian(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | static_cast<std::uint32_t>(byte());
        return value;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    std::uint32_t variable()
    {
        // The high bit of a byte says another follows. 0x81 0x48 gives 1, then 1 << 7 | 0x48 =
        // 200.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            value = value << 7 | static_cast<std::uint32_t>(b & 0x7f);
            if ((b & 0x80) == 0)
                return value;
        }
        throw Damaged(fmt::format("a length at byte {} runs past four bytes.", offset()));
    }
    std::string_view take(std::uint32_t count)
    {
        // Compared with what is left rather than as at + count, which could wrap for a huge count;
        // `at` never passes data.size(), so the subtraction cannot.
        if (count > data.size() - at)
            throw Damaged("a track ends in the middle of an event.");
        const std::string_view part = data.substr(at, count);
        at += count;
        return part;
    }

private:
    std::string_view data;
    std::size_t base;
    std::size_t at = 0;
};

// Events carry the ticks since the event before; this sums them into absolute ticks. `offset` is
// the chunk's place in the file and serves only the error messages.
void readTrack(std::string_view chunk, std::size_t offset, File& file)
{
    Bytes in(chunk, offset);
    Track track;
    // 64 bits, because nine waits of the longest kind (268435455 ticks) already overflow a 32-bit
    // int.
    std::int64_t tick = 0;
    // The last channel message, repeated when an event starts with a data byte; 0 until there has
    // been one.
    int status = 0;
    // Sounding notes by channel and key, each remembering where it began in track.notes.
    std::map<std::pair<int, int>, std::size_t> sounding;
    auto noteOff = [&](int channel, int key) {
        const auto found = sounding.find({channel, key});
        if (found == sounding.end())
            return;
        track.notes[found->second].end = tick;
        sounding.erase(found);
    };
    bool ended = false;
    // Stops at the end-of-track event or, without one, at the end of the chunk; bytes after the
    // event are ignored.
    while (!in.atEnd() && !ended) {
        tick += in.variable();
        int first = in.byte();
        if (first >= 0x80) {
            if (first < 0xf0)
                status = first; // running status carries channel messages only
            if (first >= 0xf0 && first != 0xf0 && first != 0xf7 && first != 0xff)
                throw Damaged(fmt::format("byte {} holds a message that has no place in a file.",
                                          in.offset() - 1));
        } else {
            if (status == 0)
                throw Damaged(fmt::format("byte {} holds data without a message before it.",
                                          in.offset() - 1));
            // Running status: this byte is the first data byte of a repeated message.
        }
        // At least 0x80 from here on: a data byte gets this far only when status is set.
        const int message = first >= 0x80 ? first : status;
        if (message == 0xff) {
            const int type = in.byte();
            // Taken whole before the type is looked at, so unknown or oddly sized events are still
            // stepped over and the next read starts on an event.
            const std::string_view data = in.take(in.variable());
            switch (type) {
            case 0x03:
                if (track.name.empty())
                    track.name = std::string(data);
                break;
            case 0x2f:
                ended = true;
                break;
            case 0x51:
                if (data.size() == 3) {
                    // Three bytes, highest first: 07 A1 20 gives 500000 microseconds, 120 quarter
                    // notes a minute.
                    const int micros = static_cast<unsigned char>(data[0]) << 16 |
                                       static_cast<unsigned char>(data[1]) << 8 |
                                       static_cast<unsigned char>(data[2]);
                    file.tempos.push_back({tick, micros});
                }
                break;
            case 0x58:
                // The denominator is stored as a power of two: 6/8 comes as 6 and 3, and 1 << 3 is
                // 8. The limit of 16 keeps the shift within an int.
                if (data.size() >= 2 && static_cast<unsigned char>(data[1]) < 16)
                    file.timeSignatures.push_back({tick, static_cast<unsigned char>(data[0]),
                                                   1 << static_cast<unsigned char>(data[1])});
                break;
            case 0x59:
                // Sharps count up and flats down, so the byte must be read as signed: 0xfd is -3,
                // three flats. The range is not checked here; toTune() skips values beyond seven.
                if (data.size() == 2)
                    file.keySignatures.push_back(
                        {tick, static_cast<signed char>(data[0]), data[1] != 0});
                break;
            default:
                break;
            }
            continue;
        }
        if (message == 0xf0 || message == 0xf7) {
            in.take(in.variable()); // system exclusive: nothing for a tune
            continue;
        }
        const int channel = message & 0x0f;
        const int kind = message & 0xf0;
        // Under running status the first data byte has already been read as `first`; reading
        // another would shift the rest of the track by one.
        const int data1 = first >= 0x80 ? in.byte() : first;
        if (data1 >= 0x80)
            throw Damaged(
                fmt::format("byte {} should be data but starts a message.", in.offset() - 1));
        if (kind == 0xc0 || kind == 0xd0)
            continue; // one data byte
        const int data2 = in.byte();
        if (data2 >= 0x80)
            throw Damaged(
                fmt::format("byte {} should be data but starts a message.", in.offset() - 1));
        // A note-on with velocity 0 is a release, so it falls through to the branch below.
        if (kind == 0x90 && data2 > 0) {
            noteOff(channel, data1); // the same key struck again ends the note before
            // An index and not a pointer, since track.notes may move its elements as it grows.
            sounding[{channel, data1}] = track.notes.size();
            track.notes.push_back({tick, tick, data1, data2, channel});
        } else if (kind == 0x80 || kind == 0x90) {
            noteOff(channel, data1);
        }
    }
    // Notes never released end with the track.
    for (const auto& [where, index] : sounding)
        track.notes[index].end = tick;
    // Added even when it has no notes: parse() counts file.tracks to know when it has read as many
    // as the header announces.
    file.tracks.push_back(std::move(track));
}

} // namespace

std::optional<File> parse(std::string_view bytes, std::string* error)
{
    // Returns nullopt so that each check can end with `return fail(...)`; `error` may be null.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes)
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport",
                                   "The file is {} MB, too large for a tune (at most {} MB)."),
                 bytes.size() >> 20, kMaxBytes >> 20));
    // 14 bytes are the id (4), the header's length (4) and its three 16-bit fields (6), so the
    // header reads below cannot run out of data.
    if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd")
        return fail(said(QT_TRANSLATE_NOOP(
            "TuneImport", "This is not a MIDI file: it does not begin with a MIDI header.")));
    try {
        Bytes header(bytes.substr(4, 10), 4);
        const std::uint32_t headerLength = header.bigEndian(4);
        if (headerLength < 6 || headerLength > bytes.size() - 8)
            return fail(said(QT_TRANSLATE_NOOP("TuneImport", "The MIDI header is damaged.")));
        File file;
        file.format = static_cast<int>(header.bigEndian(2));
        const std::uint32_t trackCount = header.bigEndian(2);
        const std::uint32_t division = header.bigEndian(2);
        if (file.format > 2)
            return fail(
                said(QT_TRANSLATE_NOOP("TuneImport",
                                       "The file is in MIDI format {}, which does not exist."),
                     file.format));
        if (trackCount == 0 || trackCount > kMaxTracks)
            return fail(
                said(QT_TRANSLATE_NOOP("TuneImport",
                                       "The MIDI header announces {} tracks, which no file has."),
                     trackCount));
        // The top bit tells the two meanings of this field apart: time code when set, ticks to a
        // quarter note when not.
        if (division & 0x8000) {
            // Frames a second (a negative byte) times ticks a frame; read as 120 a minute.
            const int framesPerSecond = -static_cast<signed char>(division >> 8);
            const int ticksPerFrame = static_cast<int>(division & 0xff);
            if (framesPerSecond <= 0 || ticksPerFrame == 0)
                return fail(
                    said(QT_TRANSLATE_NOOP("TuneImport", "The file's time code is damaged.")));
            file.timeCode = true;
            // At 120 a minute a quarter lasts half a second: 25 frames of 40 ticks are 1000 ticks
            // a second, so 500. At least 1, because 1 * 1 / 2 is 0 and toTune() divides by this.
            file.ticksPerQuarter = std::max(1, framesPerSecond * ticksPerFrame / 2);
        } else {
            if (division == 0)
                return fail(said(QT_TRANSLATE_NOOP(
                    "TuneImport", "The file's header gives no ticks to a quarter note.")));
            file.ticksPerQuarter = static_cast<int>(division);
        }
        // Uses the announced length, not 6, so a longer header is stepped over in full.
        std::size_t at = 8 + headerLength;
        while (file.tracks.size() < trackCount) {
            // `at` stays within bytes.size(), thanks to the check on headerLength and the one on
            // length below, so this subtraction does not wrap.
            if (bytes.size() - at < 8)
                return fail(
                    said(QT_TRANSLATE_NOOP("TuneImport",
                                           "The file ends after {} of the {} tracks its header "
                                           "announces: it may be damaged or cut short."),
                         file.tracks.size(), trackCount));
            Bytes chunk(bytes.substr(at, 8), at);
            const std::string_view id = chunk.take(4);
            const std::uint32_t length = chunk.bigEndian(4);
            at += 8;
            if (length > bytes.size() - at)
                return fail(said(QT_TRANSLATE_NOOP(
                    "TuneImport",
                    "The file ends in the middle of a track: it may be damaged or cut "
                    "short.")));
            // Only these chunks add to file.tracks, so the others do not count towards trackCount.
            if (id == "MTrk")
                readTrack(bytes.substr(at, length), at, file);
            at += length; // chunks of other kinds are skipped, as the standard asks
        }
        const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
        // Stable, so events on one tick keep the order they were read in; tempoAt() takes the last
        // one that qualifies, and toTune() walks the signatures in order.
        std::stable_sort(file.tempos.begin(), file.tempos.end(), byTick);
        std::stable_sort(file.timeSignatures.begin(), file.timeSignatures.end(), byTick);
        std::stable_sort(file.keySignatures.begin(), file.keySignatures.end(), byTick);
        return file;
    } catch (const Damaged& damaged) {
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport", "The MIDI file is damaged: {}"), damaged.what()));
    }
}

} // namespace midifile
