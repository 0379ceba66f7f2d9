/*
 * Unpacks the MusicXML score from a compressed score, a zip archive held in memory. scoreOf()
 * opens the archive, asks META-INF/container.xml for the score's path through readEntry() and
 * rootPath(), and falls back to searching the entry names when that gives no entry. The entry
 * found is then unpacked by readEntry() too, which counts the bytes as they come out and stops
 * past a limit.
 */
#include "tuneimport/mxlarchive.h"

#include "tuneimport/musicxmlimport.h"
#include "storage/sizetext.h"
#include "tuneimport/saidtext.h"

using tuneimport::said;

#include <QXmlStreamReader>

#include <fmt/format.h>

#include <zip.h>

#include <memory>

namespace mxl {
namespace {

constexpr qint64 kMaxContainerBytes = 64 * 1024;
constexpr qint64 kChunk = 64 * 1024;

struct ArchiveCloser
{
    // Closes the archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// An entry's bytes, reading no more than `limit` of them: nothing when it is larger.
std::optional<QByteArray> readEntry(zip_t* archive, zip_uint64_t index, qint64 limit,
                                    std::string* error)
{
    // The caller must pass a non-null error. The entry is closed on every return, while the
    // caller's archive is still open.
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        *error =
            said(QT_TRANSLATE_NOOP("TuneImport", "The compressed score cannot be unpacked: {}."),
                 zip_strerror(archive));
        return std::nullopt;
    }
    QByteArray bytes;
    while (true) {
        // One byte beyond the limit is asked for, to tell an exact fit from an entry that is too
        // large. With a limit of 65536, the first read may fill 65536 bytes; the next has room for
        // 1, and getting 0 means the entry fits.
        const qint64 room = std::min(kChunk, limit + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        const zip_int64_t got = zip_fread(entry.get(), bytes.data() + at, zip_uint64_t(room));
        if (got < 0) {
            *error = said(QT_TRANSLATE_NOOP("TuneImport", "The compressed score is damaged: {}."),
                          zip_file_strerror(entry.get()));
            return std::nullopt;
        }
        // The array was grown for a full chunk, so it is cut back to what was really read.
        bytes.resize(at + got);
        if (bytes.size() > limit) {
            *error =
                said(QT_TRANSLATE_NOOP("TuneImport",
                                       "The compressed score unpacks to more than {}, far more "
                                       "than a score needs."),
                     sizeText(limit));
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
    }
}

// The path META-INF/container.xml gives its first root file.
QString rootPath(const QByteArray& container)
{
    QXmlStreamReader xml(container);
    xml.setEntityExpansionLimit(256);
    while (!xml.atEnd() && !xml.hasError())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("rootfile"))
            return xml.attributes().value(QLatin1String("full-path")).toString();
    // Without a root file, or with damaged XML, the path is empty and scoreOf() searches the names
    // instead.
    return {};
}

} // namespace

std::optional<QByteArray> scoreOf(const QByteArray& bytes, std::string* error)
{
    // readEntry() writes its reason without a null check, so a caller who wants none still gets a
    // place for it.
    std::string scratch;
    std::string* why = error ? error : &scratch;
    if (bytes.size() > kMaxArchiveBytes) {
        *why =
            said(QT_TRANSLATE_NOOP("TuneImport",
                                   "The compressed score is {}, too large to read (at most {})."),
                 sizeText(bytes.size()), sizeText(kMaxArchiveBytes));
        return std::nullopt;
    }
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &failure);
    Archive archive(source ? zip_open_from_source(source, ZIP_RDONLY, &failure) : nullptr);
    if (!archive) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here.
        if (source)
            zip_source_free(source);
        *why = said(QT_TRANSLATE_NOOP("TuneImport",
                                      "The compressed score is not a readable zip archive: {}."),
                    zip_error_strerror(&failure));
        zip_error_fini(&failure);
        return std::nullopt;
    }
    zip_error_fini(&failure);

    QString path;
    const zip_int64_t container = zip_name_locate(archive.get(), "META-INF/container.xml", 0);
    if (container >= 0) {
        const auto text =
            readEntry(archive.get(), zip_uint64_t(container), kMaxContainerBytes, why);
        // A container that is there but cannot be read ends the import, with no search by name.
        if (!text)
            return std::nullopt;
        path = rootPath(*text);
    }
    zip_int64_t index = -1;
    if (!path.isEmpty())
        index = zip_name_locate(archive.get(), path.toUtf8().constData(), 0);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Skipped when the container's path was found; otherwise the first matching name wins.
    // META-INF is passed over because container.xml itself ends in .xml.
    for (zip_int64_t i = 0; index < 0 && i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        if (!name.startsWith(QLatin1String("META-INF/")) &&
            (name.endsWith(QLatin1String(".musicxml")) || name.endsWith(QLatin1String(".xml"))))
            index = i;
    }
    if (index < 0) {
        *why =
            said(QT_TRANSLATE_NOOP("TuneImport", "The compressed file holds no MusicXML score."));
        return std::nullopt;
    }
    // The same limit that musicxml::read() sets, so a score unpacked here is not refused there for
    // its size.
    return readEntry(archive.get(), zip_uint64_t(index), musicxml::kMaxBytes, why);
}

} // namespace mxl
