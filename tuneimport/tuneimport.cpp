/*
 * Turns a file on disk into the ABC text of one tune. toAbc opens the file by its byte path,
 * readFile picks a reader by the first bytes and falls back on the name's ending, and the
 * ImportedTune that comes back is written as ABC. That text is parsed once more before it is
 * returned, so a tune without notes is refused. The first step that fails ends the import with an
 * empty result.
 */
#include "tuneimport/tuneimport.h"

#include "tuneimport/abcwriter.h"
#include "tuneimport/midiimport.h"
#include "tuneimport/musicxmlimport.h"
#include "tuneimport/mxlarchive.h"
#include "storage/sizetext.h"
#include "tuneimport/saidtext.h"

using tuneimport::said;

#include <QBuffer>
#include <QFile>
#include <QUrl>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>

namespace tuneimport {
namespace {

// The two MusicXML kinds are apart because a compressed score has a size limit and must be
// unpacked first; both then end in musicxml::read.
enum class Kind
{
    Midi,
    MusicXml,
    CompressedMusicXml,
    Unknown
};

// Tests the content first and `suffix` last, so a MIDI file named song.xml is still read as MIDI.
// `suffix` must be in lower case and without its dot.
Kind kindOf(const QByteArray& start, const QString& suffix)
{
    if (start.startsWith("MThd"))
        return Kind::Midi;
    // The mark of a zip entry, so a zip archive of another sort comes here too and is left for
    // mxl::scoreOf to judge.
    if (start.startsWith("PK\x03\x04"))
        return Kind::CompressedMusicXml;
    // Blank space before the first tag is skipped. The byte order marks of UTF-8 and of both
    // UTF-16 orders count as XML, since '<' is not the first byte after them.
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

// `file` must be open and at its start, and `error` must not be null: the refusals write through
// it.
std::optional<ImportedTune> readFile(QFile& file, const QString& suffix, const std::string& title,
                                     std::string* error)
{
    // peek() leaves the bytes unread, so the chosen reader still starts at byte 0.
    const Kind kind = kindOf(file.peek(64), suffix);
    switch (kind) {
    case Kind::Midi: {
        // Checked before readAll(), which would otherwise bring a file of any size into memory.
        if (file.size() > qint64(midifile::kMaxBytes)) {
            *error = said(QT_TRANSLATE_NOOP("TuneImport",
                                            "The file is {}, too large for a tune (at most {})."),
                          sizeText(file.size()), sizeText(qint64(midifile::kMaxBytes)));
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        // The view only borrows `bytes`, which stays alive until toTune has returned.
        const auto midi = midifile::parse(std::string_view(bytes.constData(), bytes.size()), error);
        return midi ? midiimport::toTune(*midi, title, error) : std::nullopt;
    }
    case Kind::MusicXml:
        return musicxml::read(file, title, error);
    case Kind::CompressedMusicXml: {
        if (file.size() > mxl::kMaxArchiveBytes) {
            *error = said(
                QT_TRANSLATE_NOOP("TuneImport",
                                  "The compressed score is {}, too large to read (at most {})."),
                sizeText(file.size()), sizeText(mxl::kMaxArchiveBytes));
            return std::nullopt;
        }
        auto score = mxl::scoreOf(file.readAll(), error);
        if (!score)
            return std::nullopt;
        // The buffer reads `score` in place, so `score` has to outlive it.
        QBuffer buffer(&*score);
        buffer.open(QIODevice::ReadOnly);
        return musicxml::read(buffer, title, error);
    }
    case Kind::Unknown:
        break;
    }
    *error = said(QT_TRANSLATE_NOOP(
        "TuneImport",
        "Tunes can be added from MIDI files (.mid) and MusicXML scores (.musicxml, .xml, "
        ".mxl); this file is neither."));
    return std::nullopt;
}

} // namespace

// A fully encoded path is ASCII, so toLatin1() loses nothing: "/a%20b%E9.mid" gives a blank for
// %20 and the single byte E9 for %E9.
std::filesystem::path nativePathOf(const QUrl& url)
{
    // The encoded path keeps the name's own bytes, percent-encoded; toLocalFile() would make
    // them Unicode, and a byte that is not UTF-8 would be lost.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::filesystem::path(bytes.toStdString());
}

bool openForReading(QFile& file, const std::filesystem::path& path, std::string* error)
{
    std::error_code failure;
    // status() follows symbolic links, so a link to a regular file passes and one that leads
    // nowhere counts as missing.
    const auto status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::exists(status)) {
        *error = said(QT_TRANSLATE_NOOP("TuneImport", "The file is not there any more."));
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        *error = said(QT_TRANSLATE_NOOP("TuneImport", "That is a folder, not a file."));
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        *error = said(QT_TRANSLATE_NOOP(
            "TuneImport",
            "That is not a regular file (a pipe or a device), so it cannot be read as a tune."));
        return false;
    }
    // Comes after the type checks because opening a pipe can itself block until something writes
    // to it. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = said(QT_TRANSLATE_NOOP("TuneImport", "The file cannot be opened: {}."),
                      std::strerror(errno));
        return false;
    }
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = said(QT_TRANSLATE_NOOP("TuneImport", "The file cannot be opened: {}."),
                      file.errorString().toStdString());
        return false;
    }
    return true;
}

std::string toAbc(const std::filesystem::path& path, std::string* error)
{
    // Callers may pass a null `error`; the helpers then write into `scratch`.
    std::string scratch;
    std::string* why = error ? error : &scratch;
    QFile file;
    if (!openForReading(file, path, why))
        return {};
    // extension() includes the dot: ".MID" becomes "mid", and a name without an ending gives an
    // empty suffix.
    const QString suffix = QFile::decodeName(path.extension().string().c_str()).mid(1).toLower();
    const std::string title = QFile::decodeName(path.stem().string().c_str()).toStdString();
    const auto tune = readFile(file, suffix, title, why);
    if (!tune)
        return {};
    std::string text;
    try {
        // writeAbc can throw on notes it cannot express; the exception stops here and becomes a
        // sentence for the player.
        text = writeAbc(*tune);
    } catch (const std::exception&) {
        *why = said(QT_TRANSLATE_NOOP(
            "TuneImport", "The file's notes are too long or too finely timed to write down."));
        return {};
    }
    if (abc::parse(text).tunes.empty()) {
        *why = said(QT_TRANSLATE_NOOP("TuneImport", "The file's tune has no notes."));
        return {};
    }
    return text;
}

} // namespace tuneimport
