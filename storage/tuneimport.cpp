/*
 * Turns a MIDI or MusicXML file into ABC text in three steps: the first bytes, or failing them the
 * name's ending, choose a reader; the reader builds a tune; the tune is written as ABC and parsed
 * again as a check. One error string is handed down through the steps, and a step that fails ends
 * the work with an empty result.
 */
#include "storage/tuneimport.h"

#include "music/abcwriter.h"
#include "music/midiimport.h"
#include "storage/musicxmlimport.h"
#include "storage/mxlarchive.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

namespace tuneimport {
namespace {

enum class Kind
{
    Midi,
    MusicXml,
    CompressedMusicXml,
    Unknown
};

// `suffix` must be in lower case and without its dot. The signatures are tried first, so a MIDI
// file named tune.xml is still read as MIDI.
Kind kindOf(const QByteArray& start, const QString& suffix)
{
    if (start.startsWith("MThd"))
        return Kind::Midi;
    if (start.startsWith("PK\x03\x04"))
        return Kind::CompressedMusicXml;
    // Blank space before the first tag is skipped for this test only. The byte strings are the
    // UTF-8 and UTF-16 byte order marks, which stand before the first '<'.
    const QByteArray text = start.trimmed();
    if (text.startsWith('<') || text.startsWith("\xef\xbb\xbf") || text.startsWith("\xff\xfe") ||
        text.startsWith("\xfe\xff"))
        return Kind::MusicXml;
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi"))
        return Kind::Midi;
    if (suffix == QLatin1String("musicxml") || suffix == QLatin1String("xml"))
        return Kind::MusicXml;
    if (suffix == QLatin1String("mxl"))
        return Kind::CompressedMusicXml;
    return Kind::Unknown;
}

std::optional<ImportedTune> readFile(QFile& file, const std::string& title, std::string* error)
{
    // peek leaves the read position at the start, so the reader chosen below still gets these
    // bytes.
    const Kind kind = kindOf(file.peek(64), QFileInfo(file).suffix().toLower());
    switch (kind) {
    case Kind::Midi: {
        // The size is tested before readAll so that an oversized file is never loaded into memory.
        if (file.size() > qint64(midifile::kMaxBytes)) {
            *error = fmt::format("The file is {} MB, too large for a tune (at most {} MB).",
                                 file.size() >> 20, midifile::kMaxBytes >> 20);
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        const auto midi = midifile::parse(std::string_view(bytes.constData(), bytes.size()), error);
        return midi ? midiimport::toTune(*midi, title, error) : std::nullopt;
    }
    case Kind::MusicXml:
        return musicxml::read(file, title, error);
    case Kind::CompressedMusicXml: {
        if (file.size() > mxl::kMaxArchiveBytes) {
            *error = fmt::format("The compressed score is {} MB, too large to read (at most {} "
                                 "MB).",
                                 file.size() >> 20, mxl::kMaxArchiveBytes >> 20);
            return std::nullopt;
        }
        auto score = mxl::scoreOf(file.readAll(), error);
        if (!score)
            return std::nullopt;
        // The buffer works on the bytes held by `score` without owning them, so `score` must
        // outlive the read.
        QBuffer buffer(&*score);
        buffer.open(QIODevice::ReadOnly);
        return musicxml::read(buffer, title, error);
    }
    case Kind::Unknown:
        break;
    }
    *error = "Tunes can be added from MIDI files (.mid) and MusicXML scores (.musicxml, .xml, "
             ".mxl); this file is neither.";
    return std::nullopt;
}

} // namespace

std::string toAbc(const std::string& path, std::string* error)
{
    std::string scratch;
    // `error` may be null; the steps below write through `why` without testing it.
    std::string* why = error ? error : &scratch;
    const QString name = QString::fromStdString(path);
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly)) {
        *why = fmt::format("The file cannot be opened: {}.", file.errorString().toStdString());
        if (QFileInfo(name).isDir())
            *why = "That is a folder, not a file.";
        return {};
    }
    const auto tune = readFile(file, QFileInfo(name).completeBaseName().toStdString(), why);
    if (!tune)
        return {};
    std::string text;
    // An exception from the writer ends here as a sentence for the player and doesn't reach the
    // caller.
    try {
        text = writeAbc(*tune);
    } catch (const std::exception&) {
        *why = "The file's notes are too long or too finely timed to write down.";
        return {};
    }
    if (abc::parse(text).tunes.empty()) {
        *why = "The file's tune has no notes.";
        return {};
    }
    return text;
}

} // namespace tuneimport
