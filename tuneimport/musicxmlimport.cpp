/*
 * Turns the XML of a partwise score into a tune by pulling one token at a time from a stream
 * reader. read() checks the size, then run() checks the root element, gathers the titles and reads
 * parts until one holds pitched notes, which tuneFromPart() makes into the result. Tokens are
 * fetched through advance(), which keeps the nesting depth that skip(), text() and children() need
 * to find the end of their element. A failure sets a flag that stops further reading, so false or
 * nothing travels back up to the caller.
 */
#include "tuneimport/musicxmlimport.h"

#include "storage/sizetext.h"
#include "tuneimport/musicxmlreader.h"
#include "tuneimport/saidtext.h"

#include <QIODevice>

#include <fmt/format.h>

#include <stdexcept>

using tuneimport::said;

namespace musicxml {
namespace detail {

// The first reason stands and later ones are dropped. The result is false so that a reader can
// report and stop in one return statement.
bool ScoreReader::fail(const std::string& why)
{
    if (!failed && error)
        *error = why;
    failed = true;
    return false;
}

// At a start tag depth already counts that element, and at its end tag it no longer does. The
// loops that look for an element's end compare depth on this footing.
bool ScoreReader::advance()
{
    if (failed || xml.atEnd())
        return false;
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport",
                                   "The file nests its elements more than {} deep, which no score "
                                   "does."),
                 kMaxDepth));
    if (token == QXmlStreamReader::EndElement)
        --depth;
    if (token == QXmlStreamReader::Invalid) {
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(said(QT_TRANSLATE_NOOP(
                "TuneImport",
                "The file ends before the score does: it may be damaged or cut short.")));
        QString why = xml.errorString();
        // The sentence below adds its own full stop.
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport", "The MusicXML file is damaged at line {}: {}."),
                 xml.lineNumber(), why.toStdString()));
    }
    return true;
}

// Reads to the end of the current element.
bool ScoreReader::skip()
{
    // The reader must stand on the element's start tag. Entered at depth 3, a child's end brings
    // depth back to 3, and the element's own end brings it to 2, which ends the loop.
    const int level = depth;
    while (advance())
        if (xml.isEndElement() && depth < level)
            return true;
    return false;
}

QString ScoreReader::text()
{
    const int level = depth;
    QString out;
    while (advance()) {
        // One text may arrive as several tokens, so they are joined. Past kMaxText characters the
        // rest is read but dropped, so the reader still ends on the closing tag.
        if (xml.isCharacters() && out.size() < kMaxText)
            out += xml.text().left(kMaxText - out.size());
        else if (xml.isEndElement() && depth < level)
            return out;
    }
    // Reached when reading failed, perhaps with part of the text; callers therefore check failed
    // before going on.
    return out;
}

std::optional<ImportedTune> ScoreReader::run(const std::string& fallbackTitle)
{
    while (advance() && !xml.isStartElement()) {
    }
    if (failed)
        return std::nullopt;
    if (xml.name() == QLatin1String("score-timewise")) {
        fail(said(QT_TRANSLATE_NOOP(
            "TuneImport",
            "The score is written measure by measure (timewise); export it part by part "
            "(partwise), as notation programs do by default.")));
        return std::nullopt;
    }
    if (xml.name() != QLatin1String("score-partwise")) {
        fail(said(QT_TRANSLATE_NOOP("TuneImport", "This is not a MusicXML score.")));
        return std::nullopt;
    }
    bool found = false;
    // The result is not used: false means either a failure or that the tune was found, and found
    // tells the two apart.
    children([&](QStringView name) {
        if (name == QLatin1String("work"))
            return children([&](QStringView inner) {
                if (inner != QLatin1String("work-title"))
                    return skip();
                title = text().simplified().toStdString();
                return !failed;
            });
        if (name == QLatin1String("movement-title")) {
            movementTitle = text().simplified().toStdString();
            return !failed;
        }
        if (name != QLatin1String("part"))
            return skip();
        if (!readPart())
            return false;
        if (partHasPitches) {
            found = true;
            return false; // the first part with notes is the tune; the rest need not be read
        }
        return true;
    });
    if (!found) {
        if (!failed)
            fail(said(QT_TRANSLATE_NOOP("TuneImport", "The score has no part with notes.")));
        return std::nullopt;
    }
    const std::string name = !title.empty()           ? title
                             : !movementTitle.empty() ? movementTitle
                                                      : fallbackTitle;
    return tuneFromPart(name);
}

bool ScoreReader::readPart()
{
    // Each part starts afresh, but tempo and entryCount carry over from parts already passed by.
    measures.clear();
    divisions = Fraction(1);
    partHasPitches = false;
    return children([&](QStringView name) {
        if (name != QLatin1String("measure"))
            return skip();
        if (measures.size() >= std::size_t(tuneimport::kMaxMeasures))
            return fail(
                said(QT_TRANSLATE_NOOP("TuneImport", "The score is longer than {} measures."),
                     tuneimport::kMaxMeasures));
        return readMeasure();
    });
}

} // namespace detail

std::optional<tuneimport::ImportedTune> read(QIODevice& device, const std::string& fallbackTitle,
                                             std::string* error)
{
    if (device.size() > kMaxBytes) {
        if (error)
            *error = said(
                QT_TRANSLATE_NOOP("TuneImport", "The score is {}, too large to read (at most {})."),
                sizeText(device.size()), sizeText(kMaxBytes));
        return std::nullopt;
    }
    try {
        return detail::ScoreReader(device, error).run(fallbackTitle);
    } catch (const std::exception&) {
        // Fraction arithmetic past 64 bits: lengths no score has.
        if (error)
            *error = said(QT_TRANSLATE_NOOP(
                "TuneImport", "The score's notes are too long or too finely timed to write down."));
        return std::nullopt;
    }
}

} // namespace musicxml
