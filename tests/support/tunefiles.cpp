/*
 * Writes a tune as a MIDI file or as MusicXML, and packs named contents into a zip archive, each
 * returned as a string of bytes. SmfBuilder gathers the body of each track, and bytes() adds the
 * headers and track endings last, when the lengths are known. Both tune writers read `notes` and
 * `times` in parallel, a time being a start and a length in whole notes. The MIDI writer sorts
 * strikes and releases into one stream, while the MusicXML writer walks the melody in order,
 * filling gaps with rests and cutting notes at bar lines.
 */
#include "tunefiles.h"

#include "music/note.h"

#include <QFile>
#include <QTemporaryDir>

#include <fmt/format.h>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace testtunes {

SmfBuilder::SmfBuilder(int f, int tpq) : format(f), ticksPerQuarter(tpq) {}

// Later events go to the newest track, so call this before adding any.
void SmfBuilder::track()
{
    tracks.emplace_back();
}

// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// all bytes but the last. It is built from the low end, so 480 becomes 0x60, then 0x83 is put in
// front. Zero still gives one byte.
void SmfBuilder::variable(std::uint32_t value)
{
    std::string groups(1, char(value & 0x7f));
    while (value >>= 7)
        groups.insert(groups.begin(), char((value & 0x7f) | 0x80));
    tracks.back() += groups;
}

// The bytes go in as given, so a caller may leave out the status byte when it repeats the previous
// one.
void SmfBuilder::event(std::uint32_t delta, std::initializer_list<int> bytes)
{
    variable(delta);
    for (const int b : bytes)
        tracks.back() += char(b);
}

void SmfBuilder::meta(std::uint32_t delta, int type, const std::string& data)
{
    variable(delta);
    tracks.back() += char(0xff);
    tracks.back() += char(type);
    variable(static_cast<std::uint32_t>(data.size()));
    tracks.back() += data;
}

void SmfBuilder::tempo(std::uint32_t delta, int micros)
{
    // Microseconds per quarter note in three bytes, highest first: 500000, which is 120 a minute,
    // becomes 07 A1 20. Bits above the 24th are lost.
    meta(delta, 0x51, {char(micros >> 16), char(micros >> 8), char(micros)});
}

void SmfBuilder::timeSignature(std::uint32_t delta, int numerator, int denominator)
{
    // The file stores the denominator as a power of two, so 8 is written as 3.
    int power = 0;
    while ((1 << power) < denominator)
        ++power;
    meta(delta, 0x58, {char(numerator), char(power), char(24), char(8)});
}

void SmfBuilder::keySignature(std::uint32_t delta, int fifths, bool minor)
{
    // Flats are negative and keep their two's complement byte: three flats, -3, become 0xFD.
    meta(delta, 0x59, {char(fifths), char(minor ? 1 : 0)});
}

std::string SmfBuilder::bytes() const
{
    auto bigEndian = [](std::uint32_t v, int count) {
        std::string out;
        for (int i = count - 1; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xff);
        return out;
    };
    std::string out = "MThd" + bigEndian(6, 4) + bigEndian(format, 2) +
                      bigEndian(static_cast<std::uint32_t>(tracks.size()), 2) +
                      bigEndian(ticksPerQuarter, 2);
    for (const std::string& t : tracks) {
        // The end-of-track event is added to a copy, so the builder is unchanged and bytes() may
        // be called again. The explicit length of 4 is needed because the literal starts with a
        // zero byte and would otherwise be read as empty.
        const std::string body = t + std::string("\x00\xff\x2f\x00", 4);
        out += "MTrk" + bigEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
    }
    return out;
}

namespace {

// Whole notes to ticks: exact for the lengths of sixty-fourths, triplets and quintuplets.
std::int64_t ticksOf(double wholeNotes, int perQuarter)
{
    return std::llround(wholeNotes * 4.0 * perQuarter);
}

// For text between tags only: quotes are left alone, so the result does not suit an attribute
// value.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string midiFileFor(const abc::Tune& tune)
{
    // Format 1 with two tracks: the first holds title, tempo, metre and key, the second the notes.
    SmfBuilder smf(1, kWriterTicksPerQuarter);
    smf.track();
    smf.name(tune.title);
    smf.tempo(0, static_cast<int>(std::lround(60e6 / tune.tempo)));
    smf.timeSignature(0, 4, 4);
    smf.keySignature(0, tune.key.fifths, tune.key.mode == "minor");
    smf.track();
    // Releases before strikes at the same tick, so a repeated note is struck again.
    std::multimap<std::pair<std::int64_t, int>, std::pair<int, int>> events;
    for (std::size_t i = 0; i < tune.notes.size(); ++i) {
        const auto start = ticksOf(tune.times[i].first, kWriterTicksPerQuarter);
        // The end is rounded from the exact sum, not from a rounded start plus a rounded length,
        // so rounding errors do not add up.
        const auto end =
            ticksOf(tune.times[i].first + tune.times[i].second, kWriterTicksPerQuarter);
        events.insert({{start, 1}, {tune.notes[i], 80}});
        events.insert({{end, 0}, {tune.notes[i], 0}});
    }
    std::int64_t now = 0;
    bool first = true;
    for (const auto& [when, what] : events) {
        // Events store the distance from the one before. With 480 ticks a quarter, two equal
        // quarter notes in a row give deltas of 0, 480, 0 and 480, the third being the second
        // strike.
        const auto delta = static_cast<std::uint32_t>(when.first - now);
        now = when.first;
        // Note-on with velocity 0 for releases, so running status carries every event.
        if (first)
            smf.event(delta, {0x90, what.first, what.second});
        else
            smf.event(delta, {what.first, what.second});
        first = false;
    }
    return smf.bytes();
}

std::string musicXmlFor(const abc::Tune& tune)
{
    // Divisions that hold sixty-fourths, triplets, quintuplets and septuplets exactly.
    constexpr std::int64_t divisions = 64 * 9 * 5 * 7;
    // A quarter is 20160 divisions and a bar 80640, as the metre is fixed at 4/4.
    constexpr std::int64_t bar = 4 * divisions;
    std::string notes;
    std::int64_t at = 0; // divisions into the tune
    // Appends a note or rest at `at`, cut into pieces at bar lines, and moves `at` on. A half note
    // starting on beat four gives a quarter with a tie start and, in the next measure, a quarter
    // with a tie stop; rests are cut but not tied. A measure is opened only when something is
    // placed in it, and opening one closes the one before.
    auto place = [&](std::int64_t length, const std::string& content, bool isNote) {
        bool continuing = false; // a later piece of a note cut at a bar line
        while (length > 0) {
            if (at % bar == 0)
                notes += fmt::format("{}<measure number=\"{}\">\n", at == 0 ? "" : "</measure>\n",
                                     at / bar + 1);
            const std::int64_t piece = std::min(length, bar - at % bar);
            const bool more = isNote && piece < length;
            notes += fmt::format("<note>{}<duration>{}</duration>{}{}</note>\n", content, piece,
                                 continuing ? "<tie type=\"stop\"/>" : "",
                                 more ? "<tie type=\"start\"/>" : "");
            continuing = more;
            at += piece;
            length -= piece;
        }
    };
    for (std::size_t i = 0; i < tune.notes.size(); ++i) {
        const auto start = std::llround(tune.times[i].first * 4.0 * divisions);
        // A note starting at or before the point reached gets no rest and follows directly, so
        // overlapping notes come out one after another.
        if (start > at)
            place(start - at, "<rest/>", false);
        const int midi = tune.notes[i];
        const music::Spelling s =
            music::spellPitchClass(music::pitchClassOf(midi), tune.key.fifths);
        // The octave depends on the spelling as well as the pitch: MIDI 60 is C4, but spelled as B
        // sharp it belongs to octave 3.
        const std::string pitch =
            fmt::format("<pitch><step>{}</step>{}<octave>{}</octave></pitch>",
                        music::letterIndexToChar(s.letterIndex),
                        s.alteration ? fmt::format("<alter>{}</alter>", s.alteration) : "",
                        music::octaveOf(midi, s.alteration));
        place(std::llround(tune.times[i].second * 4.0 * divisions), pitch, true);
    }
    // Measure 0 carries only the attributes and the tempo and is closed here, which is why the
    // first measure in `notes` closes nothing. The last one opened there is closed by the tag
    // after it.
    return fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
<work><work-title>{}</work-title></work>
<part-list><score-part id="P1"><part-name>Melody</part-name></score-part></part-list>
<part id="P1">
<measure number="0"><attributes><divisions>{}</divisions><key><fifths>{}</fifths><mode>{}</mode></key><time><beats>4</beats><beat-type>4</beat-type></time></attributes>
<direction><sound tempo="{}"/></direction>
</measure>
{}</measure>
</part>
</score-partwise>
)",
                       escaped(tune.title), divisions, tune.key.fifths,
                       tune.key.mode == "minor" ? "minor" : "major", std::lround(tune.tempo),
                       notes);
}

std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The archive is built as a real file and read back; the folder and its contents go when this
    // returns.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("archive.zip")).toLocal8Bit();
    int failure = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
    if (!archive)
        return {};
    for (const auto& [name, content] : entries) {
        // The final 0 leaves the buffer with its owner, so the source points straight into the
        // caller's `entries`.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive); // reads the buffers, which live until here
    // The archive is written on closing, so it can be read only from here on.
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace testtunes
