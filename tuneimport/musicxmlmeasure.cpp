// A measure's contents as the score has them: attributes, notes, bar lines and directions.

#include "tuneimport/musicxmlreader.h"

#include "tuneimport/saidtext.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using tuneimport::said;

namespace musicxml::detail {

// "480", "-1", "0.5": an exact decimal.
std::optional<Fraction> decimal(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QString part = point < 0 ? QString() : t.mid(point + 1);
    // At most 12 characters in both parts together, a sign included, keep the numbers and the
    // scale (at most 10 to the 12th) within 64 bits. An empty text or a lone point is no number.
    if (whole.size() + part.size() > kMaxDigits || (whole.isEmpty() && part.isEmpty()))
        return std::nullopt;
    bool ok = true;
    // ".5" and "-.5" have no digits before the point, which toLongLong would refuse, so zero
    // stands for them.
    const qint64 w = whole.isEmpty() || whole == QLatin1String("-") ? 0 : whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 scale = 1;
    qint64 fraction = 0;
    if (!part.isEmpty()) {
        // toLongLong alone would accept a sign here, as in "1.-5".
        for (const QChar c : part)
            if (!c.isDigit())
                return std::nullopt;
        fraction = part.toLongLong(&ok);
        for (qsizetype i = 0; i < part.size(); ++i)
            scale *= 10;
    }
    // The sign is taken from the text because a whole part of "-0" loses it. For "-0.5" the whole
    // part is 0 and the rest becomes -5/10, giving -1/2.
    const bool negative = t.startsWith(QLatin1Char('-'));
    return Fraction(w) + Fraction(negative ? -fraction : fraction, scale);
}

bool ScoreReader::readMeasure()
{
    measures.emplace_back();
    // The reference holds while this measure is read, since measures grows only at the start of
    // the next one.
    RawMeasure& m = measures.back();
    // Time starts again at zero in each measure, while divisions stays in force until an
    // attributes element changes it.
    position = Fraction();
    lastOnset = Fraction();
    const bool read = children([&](QStringView name) {
        if (name == QLatin1String("attributes"))
            return readAttributes(m);
        if (name == QLatin1String("note"))
            return readNote(m);
        if (name == QLatin1String("backup") || name == QLatin1String("forward")) {
            // Settled before reading on, because name is a view of the reader's current token.
            const bool back = name == QLatin1String("backup");
            return children([&](QStringView inner) {
                if (inner != QLatin1String("duration"))
                    return skip();
                const auto d = decimal(text());
                if (!d || *d < Fraction())
                    return fail(said(QT_TRANSLATE_NOOP(
                        "TuneImport",
                        "A backup or forward in the score has no readable duration.")));
                // Durations count divisions, so with 4 divisions to the quarter a forward of 6
                // moves 3/2 quarters. A backup past the start of the measure stops at zero.
                position = back ? std::max(Fraction(), position - *d / divisions)
                                : position + *d / divisions;
                if (position > kMaxQuarters)
                    return fail(said(QT_TRANSLATE_NOOP(
                        "TuneImport", "A measure of the score lasts longer than any tune.")));
                // The furthest point reached is kept, so a backup does not shorten the measure.
                // Time covered by a forward counts too, and tuneFromPart() fills it with a rest
                // where the chosen voice has no note.
                m.length = std::max(m.length, position);
                return true;
            });
        }
        if (name == QLatin1String("barline"))
            return readBarline(m);
        if (name == QLatin1String("direction"))
            return readDirection();
        if (name == QLatin1String("sound")) {
            // The attributes belong to the start tag and must be read before skip() moves on. An
            // absent or unreadable tempo is ignored.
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
            // Zero must be refused because durations are divided by this value. The new value
            // applies to the notes that follow, not to those already stored.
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
                    // Seven sharps or flats are the most a signature may have here; anything else
                    // leaves the key unset without failing the file.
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
                // Only the first beats and the first beat-type count. Later ones fall through to
                // skip().
                if (inner == QLatin1String("beats") && !seenBeats) {
                    // "3+2" is five beats.
                    int sum = 0;
                    for (const QString& part : text().split(QLatin1Char('+'))) {
                        bool read = false;
                        // Clamping each term keeps the sum small whatever the text holds. "40+40"
                        // still gives 80, which the check below turns down.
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
            // A meter out of range is dropped rather than reported. In the first measure the tune
            // then gets the default meter, and later the previous one simply goes on.
            if (meter.free || sane)
                m.meter = meter;
            return ok;
        }
        return skip();
    });
}

// Gathers the note's children first and works out time and pitch afterwards, since onset, length
// and pitch each depend on several of them. It moves position and lastOnset, so notes must be read
// in the order of the score.
bool ScoreReader::readNote(RawMeasure& m)
{
    Entry e;
    bool grace = false, cue = false, rest = false, unpitched = false;
    // Kept in divisions as written, and empty until a readable duration is seen, so that a missing
    // one differs from zero.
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
            // A note in the middle of a tied run has both a stop and a start; the start alone says
            // that it holds into the next.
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
            // The mark's presence is what counts; the pitch itself comes from alter.
            e.accidental = true;
            return skip();
        }
        return skip();
    });
    if (!ok)
        return false;
    // This must come before the duration check, because grace notes carry no duration. Position
    // and lastOnset stay as they were.
    if (grace)
        return true; // ornaments take no time in the score, and the tune leaves them out
    if (!duration || *duration < Fraction())
        return fail(
            said(QT_TRANSLATE_NOOP("TuneImport", "A note in the score has no readable duration.")));
    // With 480 divisions to the quarter, a duration of 720 gives 3/2 quarters, a dotted quarter.
    e.length = *duration / divisions;
    if (e.length > kMaxQuarters)
        return fail(fmt::format("A note in the score lasts {:.0f} beats, longer than any tune.",
                                e.length.toDouble()));
    // A chord note starts with the note before it and does not move the position. After a quarter
    // at 0, position is 1, yet a chord note that follows gets onset 0 from lastOnset.
    e.onset = e.chord ? lastOnset : position;
    if (!e.chord) {
        lastOnset = position;
        position += e.length;
        if (position > kMaxQuarters)
            return fail(said(QT_TRANSLATE_NOOP(
                "TuneImport", "A measure of the score lasts longer than any tune.")));
    }
    m.length = std::max(m.length, position);
    // Rests, unpitched notes and cue notes keep their time but get no pitch, so in the tune they
    // become silence and the notes after them stay in place.
    if (!rest && !unpitched && !cue && step != 0) {
        // The order matters: the index found here, 0 for C to 6 for B, is the letter number used
        // for both the pitch class and the spelling.
        static const std::string_view letters = "CDEFGAB";
        const auto letter = letters.find(step);
        if (letter == std::string_view::npos)
            return fail(fmt::format("A note in the score has the step \"{}\".", step));
        // Octave 4 contributes (4 + 1) * 12 = 60, which is middle C; a natural pitch class of 9
        // for A makes 69, and an alter of -1 lowers that to 68.
        const long midi =
            (long(octave) + 1) * 12 + music::naturalPitchClass(static_cast<int>(letter)) + alter;
        // More than a double sharp or double flat is refused as well, even where the pitch itself
        // would be in range.
        if (midi < 0 || midi > 127 || std::abs(alter) > 2)
            return fail(said(QT_TRANSLATE_NOOP(
                "TuneImport", "A note in the score lies beyond the range of any instrument.")));
        e.midi = static_cast<int>(midi);
        e.spelling = {static_cast<int>(letter), alter};
        // From here on noteTempo() takes no more tempos, and run() will choose this part and read
        // no further ones.
        partHasPitches = true;
    }
    // An entry without length would sound for no time, so it is not stored.
    if (e.length <= Fraction())
        return true;
    // The count runs on across parts, so it limits the whole reading and not just one part.
    if (++entryCount > kMaxEntries)
        return fail(said(
            QT_TRANSLATE_NOOP("TuneImport", "The score has more notes than a tune can have.")));
    m.entries.push_back(std::move(e));
    return true;
}

bool ScoreReader::readBarline(RawMeasure& m)
{
    // Read before children() leaves the barline's start tag. A barline without a location counts
    // as a right one.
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
            // "1, 2" gives 1. A number other than 1 or 2 leaves ending at 0, as if no ending were
            // marked.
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
            // A sound's tempo is already in quarter notes a minute, so it needs no conversion,
            // unlike the metronome mark below.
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
            // Unit and number are gathered first, and the tempo is worked out once the whole mark
            // has been read.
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
                    // Text that is not a plain number, such as "ca. 120", gives nothing, and the
                    // mark is then ignored.
                    perMinute = decimal(text());
                    return !failed;
                }
                return skip();
            });
            // The beat is a fraction of a whole note, so times 4 makes it quarters: 60 half notes
            // a minute are 60 * 1/2 * 4 = 120.
            if (perMinute)
                noteTempo(*perMinute * beat * Fraction(4));
            return ok;
        });
    });
}

// Takes a tempo in quarter notes a minute. It returns nothing, so after a failure here callers
// learn of it from failed, which makes their next advance() give false.
void ScoreReader::noteTempo(const Fraction& perMinute)
{
    // The first tempo before the notes is the tune's; ABC has no later ones.
    if (tempo || partHasPitches)
        return;
    const double qpm = perMinute.toDouble();
    // The range is checked before rounding. A tempo outside it fails the whole score and is not
    // replaced by a default.
    if (qpm >= tuneimport::kMinTempo && qpm <= tuneimport::kMaxTempo)
        tempo = static_cast<int>(std::lround(qpm));
    else
        fail(said(
            QT_TRANSLATE_NOOP("TuneImport",
                              "The score's tempo, {:.0f} beats a minute, is not one a tune can be "
                              "played at."),
            qpm));
}

} // namespace musicxml::detail
