#include "tuneimport/musicxmlimport.h"

#include "storage/sizetext.h"
#include "tuneimport/saidtext.h"

using tuneimport::said;

#include <QIODevice>
#include <QXmlStreamReader>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace musicxml {
namespace {

using music::Fraction;
using tuneimport::ImportedTune;

constexpr int kMaxText = 256;  // characters kept of an element's text
constexpr int kMaxDigits = 12; // of a number in the score
constexpr std::size_t kMaxEntries = 400000;
// No note or measure of a tune lasts longer; a score whose does is damaged.
const Fraction kMaxQuarters(1024);

// A note or rest as the score has it, before a voice is chosen.
struct Entry
{
    QString voice;
    int staff = 1;
    Fraction onset; // quarter notes from the measure's start
    Fraction length;
    std::optional<int> midi; // nothing for a rest
    music::Spelling spelling;
    bool accidental = false;
    bool tieStart = false;
    bool chord = false; // sounds with the note before
};

struct RawMeasure
{
    std::vector<Entry> entries;
    Fraction length; // quarter notes: the furthest any voice reaches
    std::optional<abc::Key> key;
    std::optional<tuneimport::Meter> meter;
    bool repeatStart = false;
    bool repeatEnd = false;
    int ending = 0;
};

// "480", "-1", "0.5": an exact decimal.
std::optional<Fraction> decimal(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QString part = point < 0 ? QString() : t.mid(point + 1);
    if (whole.size() + part.size() > kMaxDigits || (whole.isEmpty() && part.isEmpty()))
        return std::nullopt;
    bool ok = true;
    const qint64 w = whole.isEmpty() || whole == QLatin1String("-") ? 0 : whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 scale = 1;
    qint64 fraction = 0;
    if (!part.isEmpty()) {
        for (const QChar c : part)
            if (!c.isDigit())
                return std::nullopt;
        fraction = part.toLongLong(&ok);
        for (qsizetype i = 0; i < part.size(); ++i)
            scale *= 10;
    }
    const bool negative = t.startsWith(QLatin1Char('-'));
    return Fraction(w) + Fraction(negative ? -fraction : fraction, scale);
}

class ScoreReader
{
public:
    ScoreReader(QIODevice& device, std::string* error) : xml(&device), error(error)
    {
        // Entities may not swell a small file into a large one.
        xml.setEntityExpansionLimit(kMaxText);
    }

    std::optional<ImportedTune> run(const std::string& fallbackTitle);

private:
    bool advance();
    bool skip();
    QString text();
    template <class Child> bool children(Child child);
    bool fail(const std::string& why);

    bool readPart();
    bool readMeasure();
    bool readAttributes(RawMeasure& m);
    bool readNote(RawMeasure& m);
    bool readBarline(RawMeasure& m);
    bool readDirection();
    void noteTempo(const Fraction& perMinute);
    std::optional<ImportedTune> tuneFromPart(const std::string& title);

    QXmlStreamReader xml;
    std::string* error;
    bool failed = false;
    int depth = 0;
    std::string title;
    std::string movementTitle;
    std::optional<int> tempo;

    // The part being read.
    std::vector<RawMeasure> measures;
    Fraction divisions{1};
    Fraction position;  // quarter notes into the measure
    Fraction lastOnset; // of the last note, for the notes of a chord
    std::size_t entryCount = 0;
    bool partHasPitches = false;
};

bool ScoreReader::fail(const std::string& why)
{
    if (!failed && error)
        *error = why;
    failed = true;
    return false;
}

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
        if (xml.isCharacters() && out.size() < kMaxText)
            out += xml.text().left(kMaxText - out.size());
        else if (xml.isEndElement() && depth < level)
            return out;
    }
    return out;
}

// Calls child(name) at each child element, which must read to that element's end.
template <class Child> bool ScoreReader::children(Child child)
{
    const int level = depth;
    while (advance()) {
        if (xml.isStartElement()) {
            if (!child(xml.name()))
                return false;
        } else if (xml.isEndElement() && depth < level) {
            return true;
        }
    }
    return false;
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

bool ScoreReader::readMeasure()
{
    measures.emplace_back();
    RawMeasure& m = measures.back();
    position = Fraction();
    lastOnset = Fraction();
    const bool read = children([&](QStringView name) {
        if (name == QLatin1String("attributes"))
            return readAttributes(m);
        if (name == QLatin1String("note"))
            return readNote(m);
        if (name == QLatin1String("backup") || name == QLatin1String("forward")) {
            const bool back = name == QLatin1String("backup");
            return children([&](QStringView inner) {
                if (inner != QLatin1String("duration"))
                    return skip();
                const auto d = decimal(text());
                if (!d || *d < Fraction())
                    return fail(said(QT_TRANSLATE_NOOP(
                        "TuneImport",
                        "A backup or forward in the score has no readable duration.")));
                position = back ? std::max(Fraction(), position - *d / divisions)
                                : position + *d / divisions;
                if (position > kMaxQuarters)
                    return fail(said(QT_TRANSLATE_NOOP(
                        "TuneImport", "A measure of the score lasts longer than any tune.")));
                m.length = std::max(m.length, position);
                return true;
            });
        }
        if (name == QLatin1String("barline"))
            return readBarline(m);
        if (name == QLatin1String("direction"))
            return readDirection();
        if (name == QLatin1String("sound")) {
            if (const auto t = decimal(xml.attributes().value(QLatin1String("tempo")).toString()))
                noteTempo(*t);
            return skip();
        }
        return skip();
    });
    return read;
}

bool ScoreReader::readAttributes(RawMeasure& m)
{
    return children([&](QStringView name) {
        if (name == QLatin1String("divisions")) {
            const auto d = decimal(text());
            if (!d || *d <= Fraction() || *d > Fraction(10'000'000))
                return fail(said(QT_TRANSLATE_NOOP(
                    "TuneImport", "The score's divisions of a quarter note cannot be read.")));
            divisions = *d;
            return true;
        }
        if (name == QLatin1String("key")) {
            const QStringView number = xml.attributes().value(QLatin1String("number"));
            std::optional<int> fifths;
            QString mode;
            const bool ok = children([&](QStringView inner) {
                if (inner == QLatin1String("fifths")) {
                    bool read = false;
                    const int f = text().trimmed().toInt(&read);
                    if (read && f >= -7 && f <= 7)
                        fifths = f;
                    return !failed;
                }
                if (inner == QLatin1String("mode")) {
                    mode = text().trimmed();
                    return !failed;
                }
                return skip();
            });
            if (fifths && (number.isEmpty() || number == QLatin1String("1")))
                m.key = abc::keyOfSignature(*fifths, mode.toStdString());
            return ok;
        }
        if (name == QLatin1String("time")) {
            tuneimport::Meter meter;
            bool seenBeats = false, seenType = false;
            const bool ok = children([&](QStringView inner) {
                if (inner == QLatin1String("senza-misura")) {
                    meter.free = true;
                    return skip();
                }
                if (inner == QLatin1String("beats") && !seenBeats) {
                    // "3+2" is five beats.
                    int sum = 0;
                    for (const QString& part : text().split(QLatin1Char('+'))) {
                        bool read = false;
                        sum += std::clamp(part.trimmed().toInt(&read), 0, 64);
                        if (!read)
                            sum = 0;
                    }
                    meter.beats = sum;
                    seenBeats = true;
                    return !failed;
                }
                if (inner == QLatin1String("beat-type") && !seenType) {
                    meter.beatType = text().trimmed().toInt();
                    seenType = true;
                    return !failed;
                }
                return skip();
            });
            const bool sane = meter.beats >= 1 && meter.beats <= 64 && meter.beatType >= 1 &&
                              meter.beatType <= 64;
            if (meter.free || sane)
                m.meter = meter;
            return ok;
        }
        return skip();
    });
}

bool ScoreReader::readNote(RawMeasure& m)
{
    Entry e;
    bool grace = false, cue = false, rest = false, unpitched = false;
    std::optional<Fraction> duration;
    char step = 0;
    int alter = 0, octave = 4;
    const bool ok = children([&](QStringView name) {
        if (name == QLatin1String("grace")) {
            grace = true;
            return skip();
        }
        if (name == QLatin1String("cue")) {
            cue = true;
            return skip();
        }
        if (name == QLatin1String("chord")) {
            e.chord = true;
            return skip();
        }
        if (name == QLatin1String("rest")) {
            rest = true;
            return skip();
        }
        if (name == QLatin1String("unpitched")) {
            unpitched = true;
            return skip();
        }
        if (name == QLatin1String("pitch")) {
            return children([&](QStringView inner) {
                const QString value = text().trimmed();
                if (inner == QLatin1String("step") && value.size() == 1)
                    step = value.at(0).toLatin1();
                else if (inner == QLatin1String("alter"))
                    alter = static_cast<int>(std::lround(value.toDouble()));
                else if (inner == QLatin1String("octave"))
                    octave = value.toInt();
                return !failed;
            });
        }
        if (name == QLatin1String("duration")) {
            duration = decimal(text());
            return !failed;
        }
        if (name == QLatin1String("tie")) {
            if (xml.attributes().value(QLatin1String("type")) == QLatin1String("start"))
                e.tieStart = true;
            return skip();
        }
        if (name == QLatin1String("voice")) {
            e.voice = text().trimmed();
            return !failed;
        }
        if (name == QLatin1String("staff")) {
            e.staff = text().trimmed().toInt();
            return !failed;
        }
        if (name == QLatin1String("accidental")) {
            e.accidental = true;
            return skip();
        }
        return skip();
    });
    if (!ok)
        return false;
    if (grace)
        return true; // ornaments take no time in the score, and the tune leaves them out
    if (!duration || *duration < Fraction())
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport", "A note in the score has no readable duration.")));
    e.length = *duration / divisions;
    if (e.length > kMaxQuarters)
        return fail(fmt::format("A note in the score lasts {:.0f} beats, longer than any tune.",
                                e.length.toDouble()));
    e.onset = e.chord ? lastOnset : position;
    if (!e.chord) {
        lastOnset = position;
        position += e.length;
        if (position > kMaxQuarters)
            return fail(said(QT_TRANSLATE_NOOP(
                "TuneImport", "A measure of the score lasts longer than any tune.")));
    }
    m.length = std::max(m.length, position);
    if (!rest && !unpitched && !cue && step != 0) {
        static const std::string_view letters = "CDEFGAB";
        const auto letter = letters.find(step);
        if (letter == std::string_view::npos)
            return fail(fmt::format("A note in the score has the step \"{}\".", step));
        const long midi =
            (long(octave) + 1) * 12 + music::naturalPitchClass(static_cast<int>(letter)) + alter;
        if (midi < 0 || midi > 127 || std::abs(alter) > 2)
            return fail(said(QT_TRANSLATE_NOOP(
                "TuneImport", "A note in the score lies beyond the range of any instrument.")));
        e.midi = static_cast<int>(midi);
        e.spelling = {static_cast<int>(letter), alter};
        partHasPitches = true;
    }
    if (e.length <= Fraction())
        return true;
    if (++entryCount > kMaxEntries)
        return fail(said(
            QT_TRANSLATE_NOOP("TuneImport", "The score has more notes than a tune can have.")));
    m.entries.push_back(std::move(e));
    return true;
}

bool ScoreReader::readBarline(RawMeasure& m)
{
    const bool right = xml.attributes().value(QLatin1String("location")) != QLatin1String("left");
    return children([&](QStringView name) {
        const auto attributes = xml.attributes();
        if (name == QLatin1String("repeat")) {
            const bool forward =
                attributes.value(QLatin1String("direction")) == QLatin1String("forward");
            (forward ? m.repeatStart : m.repeatEnd) = true;
        } else if (name == QLatin1String("ending") && !right &&
                   attributes.value(QLatin1String("type")) == QLatin1String("start")) {
            // "1" or "1, 2": the first pass it is played on.
            const QString numbers = attributes.value(QLatin1String("number")).toString();
            const int first = numbers.section(QLatin1Char(','), 0, 0).trimmed().toInt();
            if (first == 1 || first == 2)
                m.ending = first;
        }
        return skip();
    });
}

bool ScoreReader::readDirection()
{
    return children([&](QStringView name) {
        if (name == QLatin1String("sound")) {
            if (const auto t = decimal(xml.attributes().value(QLatin1String("tempo")).toString()))
                noteTempo(*t);
            return skip();
        }
        if (name != QLatin1String("direction-type"))
            return skip();
        return children([&](QStringView type) {
            if (type != QLatin1String("metronome"))
                return skip();
            // A beat unit with its dots, and a number of them a minute.
            Fraction beat(1, 4);
            std::optional<Fraction> perMinute;
            const bool ok = children([&](QStringView inner) {
                if (inner == QLatin1String("beat-unit")) {
                    static const std::map<QString, Fraction> units = {
                        {QStringLiteral("whole"), Fraction(1)},
                        {QStringLiteral("half"), Fraction(1, 2)},
                        {QStringLiteral("quarter"), Fraction(1, 4)},
                        {QStringLiteral("eighth"), Fraction(1, 8)},
                        {QStringLiteral("16th"), Fraction(1, 16)}};
                    const auto found = units.find(text().trimmed());
                    if (found != units.end())
                        beat = found->second;
                    return !failed;
                }
                if (inner == QLatin1String("beat-unit-dot")) {
                    beat = beat * Fraction(3, 2);
                    return skip();
                }
                if (inner == QLatin1String("per-minute")) {
                    perMinute = decimal(text());
                    return !failed;
                }
                return skip();
            });
            if (perMinute)
                noteTempo(*perMinute * beat * Fraction(4));
            return ok;
        });
    });
}

void ScoreReader::noteTempo(const Fraction& perMinute)
{
    // The first tempo before the notes is the tune's; ABC has no later ones.
    if (tempo || partHasPitches)
        return;
    const double qpm = perMinute.toDouble();
    if (qpm >= tuneimport::kMinTempo && qpm <= tuneimport::kMaxTempo)
        tempo = static_cast<int>(std::lround(qpm));
    else
        fail(said(
            QT_TRANSLATE_NOOP("TuneImport",
                              "The score's tempo, {:.0f} beats a minute, is not one a tune can be "
                              "played at."),
            qpm));
}

std::optional<ImportedTune> ScoreReader::tuneFromPart(const std::string& name)
{
    // The top voice of the top staff: the one there whose notes lie highest on average.
    int topStaff = 1 << 30;
    for (const auto& m : measures)
        for (const auto& e : m.entries)
            if (e.midi)
                topStaff = std::min(topStaff, e.staff);
    std::map<QString, std::pair<double, int>> pitchSums;
    for (const auto& m : measures)
        for (const auto& e : m.entries)
            if (e.midi && e.staff == topStaff) {
                pitchSums[e.voice].first += *e.midi;
                pitchSums[e.voice].second += 1;
            }
    QString voice;
    double highest = -1.0;
    for (const auto& [v, sum] : pitchSums)
        if (sum.first / sum.second > highest) {
            highest = sum.first / sum.second;
            voice = v;
        }

    ImportedTune tune;
    tune.title = name;
    tune.tempo = tempo;
    // Each repeat that is closed without being opened goes back to the start, or to the end of
    // the repeat before it.
    std::size_t sectionStart = 0;
    bool open = false;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        if (measures[i].repeatStart)
            open = true;
        if (measures[i].repeatEnd) {
            if (!open && sectionStart < measures.size())
                measures[sectionStart].repeatStart = true;
            open = false;
            sectionStart = i + 1;
        }
    }

    bool first = true;
    for (const RawMeasure& raw : measures) {
        tuneimport::Measure m;
        if (first) {
            tune.key = raw.key.value_or(abc::Key{});
            tune.meter = raw.meter.value_or(tuneimport::Meter{});
        } else {
            m.key = raw.key;
            m.meter = raw.meter;
        }
        first = false;
        m.repeatStart = raw.repeatStart;
        m.repeatEnd = raw.repeatEnd;
        m.ending = raw.ending;
        // The voice's notes by onset, the top one of each chord, gaps filled with rests.
        std::vector<const Entry*> mine;
        for (const Entry& e : raw.entries)
            if (e.voice == voice && e.staff == topStaff)
                mine.push_back(&e);
        std::stable_sort(mine.begin(), mine.end(),
                         [](const Entry* a, const Entry* b) { return a->onset < b->onset; });
        Fraction cursor;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const Entry* e = mine[i];
            while (i + 1 < mine.size() && mine[i + 1]->onset == e->onset) {
                ++i;
                if (mine[i]->midi && (!e->midi || *mine[i]->midi > *e->midi))
                    e = mine[i]; // the top note of a chord
            }
            if (e->onset > cursor)
                m.sounds.push_back(
                    {std::nullopt, std::nullopt, false, (e->onset - cursor) / Fraction(4), false});
            const Fraction start = std::max(cursor, e->onset);
            const Fraction end = e->onset + e->length;
            if (end <= start)
                continue;
            tuneimport::Sound s;
            s.midi = e->midi;
            if (e->midi)
                s.spelling = e->spelling;
            s.showAccidental = e->accidental;
            s.length = (end - start) / Fraction(4);
            s.tiedToNext = e->tieStart;
            m.sounds.push_back(s);
            cursor = end;
        }
        if (raw.length > cursor)
            m.sounds.push_back(
                {std::nullopt, std::nullopt, false, (raw.length - cursor) / Fraction(4), false});
        tune.measures.push_back(std::move(m));
    }
    return tune;
}

} // namespace

std::optional<ImportedTune> read(QIODevice& device, const std::string& fallbackTitle,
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
        return ScoreReader(device, error).run(fallbackTitle);
    } catch (const std::exception&) {
        // Fraction arithmetic past 64 bits: lengths no score has.
        if (error)
            *error = said(QT_TRANSLATE_NOOP(
                "TuneImport", "The score's notes are too long or too finely timed to write down."));
        return std::nullopt;
    }
}

} // namespace musicxml
