/*
 * Sums up the chosen answers for charts, and writes answers out as comma-separated text. summarize
 * copies the filtered answers into a temporary table that marks first tries, reads totals, streak,
 * days, notes and places from it, and goes back to the answers table for medians, timing and the
 * measured strings and notes. The statements share that table through the caller's connection, so
 * it is made before them and dropped after them. toCsv needs no database and stands apart from the
 * rest.
 */
#include "storage/historystats.h"

#include "games/gamemode.h"
#include "music/note.h"
#include "music/scale.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace historystats {
namespace {

// The local day of an answer, as QDate names it; and the Monday of its week.
constexpr auto kDay = "date(time_ms / 1000, 'unixepoch', 'localtime')";
// 'weekday 0' moves on to the next Sunday, or stays on one, and six days back from there is the
// Monday. A Wednesday goes four days on and six back, to the Monday two days before it.
constexpr auto kWeek = "date(time_ms / 1000, 'unixepoch', 'localtime', 'weekday 0', '-6 days')";

// The answers chosen, each marked whether it was the first try at its note: not when the
// answer just before it, in the same mode and on the same instrument, was a wrong one to the
// same note of the same question (a note put right after a wrong one).
// Made once, as a temporary table of the connection, for the queries that follow.
QString triesOf(const QString& where)
{
    // LAG reads the previous answer in the same mode and on the same instrument. With none there
    // the test is 0 or NULL, and COALESCE makes NULL 0, so the answer is a first try. IS, unlike
    // =, lets two missing expected notes match. Wrong, wrong, right at one note give first = 1, 0,
    // 0. WHERE applies before the window, so an answer the filter leaves out is never the previous
    // one.
    return QStringLiteral(
               "CREATE TEMP TABLE tries AS SELECT time_ms, id, right, expected, played, cents, "
               "string_number, fret, COALESCE(LAG(right) OVER w = 0 AND LAG(asked) OVER w = "
               "asked AND LAG(expected) OVER w IS expected, 0) = 0 AS first FROM answers") +
           where +
           QStringLiteral(" WINDOW w AS (PARTITION BY mode, instrument ORDER BY time_ms, id)");
}

// The values are bound by position, so they must come in the order of the placeholders. The
// connection has to be open already: false keeps database() from opening it. A statement that
// fails gives a query without rows, which the readers below turn into zeros or empty results.
QSqlQuery prepared(const QString& connection, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    return query;
}

// A standard deviation from the mean and the mean of the squares (never below zero, where
// rounding would put it).
double spreadOf(double mean, double meanOfSquares)
{
    // Cents of 4 and 8 have the mean 6 and the mean square 40, so the spread is the root of 40 -
    // 36, which is 2. A single value has spread 0.
    return std::sqrt(std::max(0.0, meanOfSquares - mean * mean));
}

// Per day (or week): first tries, right ones, and the mean and spread of the cents measured, of
// the tries that `also` chooses.
std::vector<Day> daysOf(const QString& connection, const QVariantList& values, const char* period,
                        const QString& also = {}, const QVariantList& alsoValues = {})
{
    std::vector<Day> days;
    // `also` follows WHERE 1, so it is either empty or begins with AND, and its values come after
    // `values`. SUM(first) leaves corrections out, while the cents of corrections do count. COUNT
    // and AVG pass over NULL cents, and a day with none keeps its zero means.
    QSqlQuery query =
        prepared(connection,
                 QStringLiteral("SELECT %1 AS day, SUM(first), SUM(first * right), COUNT(cents), "
                                "AVG(cents), AVG(cents * cents) FROM tries WHERE 1")
                         .arg(QLatin1String(period)) +
                     also + QStringLiteral(" GROUP BY day ORDER BY day"),
                 values + alsoValues);
    while (query.next()) {
        Day day;
        day.date = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        day.asked = query.value(1).toInt();
        day.rightFirstTime = query.value(2).toInt();
        day.measured = query.value(3).toInt();
        if (day.measured > 0) {
            day.meanCents = query.value(4).toDouble();
            day.spreadCents = spreadOf(day.meanCents, query.value(5).toDouble());
        }
        days.push_back(day);
    }
    return days;
}

// Per day (or week): the notes played in time, those within their tolerance, and the mean and
// spread of their timing.
std::vector<Day> timingDaysOf(const QString& connection, const QString& where,
                              const QVariantList& values, const char* period)
{
    std::vector<Day> days;
    // Reads answers, not tries, so corrections count too. `where` must already hold a WHERE for
    // the AND to follow. Timings of -30 and 50 ms with a tolerance of 40 give two timed, one in
    // time, a mean of 10 and a spread of 40. A note without a tolerance is timed but not counted
    // as in time.
    QSqlQuery query =
        prepared(connection,
                 QStringLiteral("SELECT %1 AS day, COUNT(*), SUM(ABS(timing_ms) <= tolerance_ms), "
                                "AVG(timing_ms), AVG(timing_ms * timing_ms) FROM answers")
                         .arg(QLatin1String(period)) +
                     where + QStringLiteral(" AND timing_ms IS NOT NULL GROUP BY day ORDER BY day"),
                 values);
    while (query.next()) {
        Day day;
        day.date = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        day.timed = query.value(1).toInt();
        day.inTime = query.value(2).toInt();
        day.meanTimingMs = query.value(3).toDouble();
        day.spreadTimingMs = spreadOf(day.meanTimingMs, query.value(4).toDouble());
        days.push_back(day);
    }
    return days;
}

// The median response time of each day: the middle answer, or the mean of the middle two.
void addMedians(const QString& connection, const QString& where, const QVariantList& values,
                const char* period, std::vector<Day>& days)
{
    // Ranks each day's answers by response time, and whole-number division finds the middle: for 5
    // answers, 6 / 2 and 7 / 2 are both 3, so one row is averaged; for 4 they are 2 and 3, so two
    // are. Corrections count here as well.
    QSqlQuery query = prepared(
        connection,
        QStringLiteral("WITH chosen AS (SELECT %1 AS day, response_ms FROM answers")
                .arg(QLatin1String(period)) +
            where +
            QStringLiteral("), ranked AS (SELECT day, response_ms, ROW_NUMBER() OVER (PARTITION "
                           "BY day ORDER BY response_ms) AS n, COUNT(*) OVER (PARTITION BY day) "
                           "AS count FROM chosen) SELECT day, AVG(response_ms) FROM ranked WHERE "
                           "n IN ((count + 1) / 2, (count + 2) / 2) GROUP BY day"),
        values);
    std::map<QDate, double> medians;
    while (query.next())
        medians[QDate::fromString(query.value(0).toString(), Qt::ISODate)] =
            query.value(1).toDouble();
    for (Day& day : days)
        day.medianResponseMs = medians[day.date];
}

// The last two columns of the query are the first tries and the right ones; `key` reads the
// columns before them, be it one or two. The query must group by that key, or a later row would
// replace an earlier one.
template <typename Key, typename Read> std::map<Key, Tally> tallies(QSqlQuery query, Read key)
{
    std::map<Key, Tally> out;
    while (query.next())
        out[key(query)] = {query.value(query.record().count() - 2).toInt(),
                           query.value(query.record().count() - 1).toInt()};
    return out;
}

std::set<int> distinct(QSqlQuery query)
{
    std::set<int> out;
    while (query.next())
        out.insert(query.value(0).toInt());
    return out;
}

// Gives 0 when there is no row. The best streak is read through this: each wrong first try raises
// the run number, so right, right, wrong, right, right, right fall in runs 0, 0, 1, 1, 1, 1, and
// counting the right ones gives 2 and 3, hence 3.
int single(QSqlQuery query)
{
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

Summary summarize(const QString& connection, const history::Filter& filter, const IntonationOf& of,
                  bool intonationOnly)
{
    Summary summary;
    const QString where = history::whereOf(filter);
    const QVariantList values = history::valuesOf(filter);
    // A table left on the connection would make the CREATE fail, and its old rows would be
    // counted.
    prepared(connection, QStringLiteral("DROP TABLE IF EXISTS temp.tries"), {});
    prepared(connection, triesOf(where), values);
    // Drops the table on every return. It is declared before `total` so that it is destroyed after
    // it: SQLite refuses to drop a table while a statement on the same connection is still
    // reading, and `total` stops at its first row.
    const struct Dropped
    {
        QString connection;
        ~Dropped() { prepared(connection, QStringLiteral("DROP TABLE IF EXISTS temp.tries"), {}); }
    } dropped{connection};
    const QVariantList none;

    QSqlQuery total = prepared(connection,
                               QStringLiteral("SELECT COUNT(*), SUM(first), "
                                              "SUM(first * right), SUM((1 - first) * "
                                              "right), MIN(time_ms), MAX(time_ms) FROM "
                                              "tries"),
                               none);
    // An aggregate without GROUP BY gives one row even for an empty table, so no row means that a
    // statement failed, the making of `tries` included. With no answers chosen, `available` stays
    // true and the count is 0.
    if (!total.next()) {
        summary.available = false;
        return summary;
    }
    summary.answers = total.value(0).toInt();
    summary.asked = total.value(1).toInt();
    summary.rightFirstTime = total.value(2).toInt();
    summary.corrected = total.value(3).toInt();
    if (summary.answers == 0)
        return summary;
    // The longest run of first tries right, in the order they came.
    summary.bestStreak = single(prepared(
        connection,
        QStringLiteral(
            "WITH runs AS (SELECT right, SUM(1 - right) OVER (ORDER BY time_ms, id) AS run "
            "FROM tries WHERE first) SELECT COALESCE(MAX(n), 0) FROM (SELECT COUNT(*) "
            "AS n FROM runs WHERE right GROUP BY run)"),
        none));
    // Past a month of answers, the charts go by week.
    summary.weekly = total.value(5).toLongLong() - total.value(4).toLongLong() > kWeeklyPastMs;
    // A span of exactly thirty days still goes by day. All the charts below share this period, so
    // their dates agree.
    const char* period = summary.weekly ? kWeek : kDay;

    // The clause and its values grow together, which keeps placeholders and values in the same
    // order. With both a string and a note set, an answer must match both.
    QString measured = QStringLiteral(" AND cents IS NOT NULL");
    QVariantList measuredValues;
    if (of.stringNumber) {
        measured += QStringLiteral(" AND string_number = ?");
        measuredValues << *of.stringNumber;
    }
    if (of.note) {
        measured += QStringLiteral(" AND played = ?");
        measuredValues << *of.note;
    }
    summary.intonation = daysOf(connection, none, period, measured, measuredValues);
    if (intonationOnly)
        return summary;

    summary.days = daysOf(connection, none, period);
    addMedians(connection, where, values, period, summary.days);
    summary.timing = timingDaysOf(connection, where, values, period);
    summary.notes = tallies<int>(
        prepared(connection,
                 QStringLiteral("SELECT COALESCE(expected, played) AS note, SUM(first), "
                                "SUM(first * right) FROM tries GROUP BY note"),
                 none),
        [](const QSqlQuery& q) { return q.value(0).toInt(); });
    // A try lacking its string or its fret lands here and one with both lands in `places`, so none
    // is in both.
    summary.unplacedNotes = tallies<int>(
        prepared(connection,
                 QStringLiteral("SELECT COALESCE(expected, played) AS note, SUM(first), "
                                "SUM(first * right) FROM tries WHERE string_number IS "
                                "NULL OR fret IS NULL GROUP BY note"),
                 none),
        [](const QSqlQuery& q) { return q.value(0).toInt(); });
    summary.places = tallies<std::pair<int, int>>(
        prepared(connection,
                 QStringLiteral("SELECT string_number, fret, SUM(first), SUM(first * "
                                "right) FROM tries WHERE string_number IS NOT NULL AND "
                                "fret IS NOT NULL GROUP BY string_number, fret"),
                 none),
        [](const QSqlQuery& q) { return std::pair(q.value(0).toInt(), q.value(1).toInt()); });
    // `of` does not narrow these two lists, so they keep the other strings and notes while one is
    // charted.
    const QString from = QStringLiteral(" FROM answers") + where;
    summary.measuredStrings = distinct(
        prepared(connection,
                 QStringLiteral("SELECT DISTINCT string_number") + from +
                     QStringLiteral(" AND cents IS NOT NULL AND string_number IS NOT NULL"),
                 values));
    summary.measuredNotes = distinct(prepared(connection,
                                              QStringLiteral("SELECT DISTINCT played") + from +
                                                  QStringLiteral(" AND cents IS NOT NULL"),
                                              values));
    return summary;
}

QString toCsv(const std::vector<history::Answer>& answers, const CsvNames& names)
{
    // A field with a comma, a quote or a line break is quoted, its quotes doubled.
    const auto field = [](QString text) {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
            !text.contains(QLatin1Char('\n')))
            return text;
        // Doubled before the outer quotes are added, since those must stay single.
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    const auto optional = [](const auto& value) {
        return value ? QString::number(*value) : QString();
    };
    const auto noteName = [](int midi, int key) {
        const music::Note note = music::noteFromMidi(midi, key);
        return QString::fromStdString(note.name) + QString::number(note.octave);
    };
    // These 21 names are in the order of the fields in each row below, so a column has to be added
    // at the same place in both.
    QStringList lines{QStringLiteral(
        "time,mode,session,instrument,key,scale,asked,asked_midi,expected,expected_midi,played,"
        "played_midi,right,response_ms,cents,input,string,fret,timing_ms,tolerance_ms,tempo")};
    for (const history::Answer& a : answers) {
        const auto scale = static_cast<music::ScaleType>(a.scale);
        QStringList asked, askedMidi;
        for (const int midi : a.asked) {
            asked << noteName(midi, a.keySignature);
            askedMidi << QString::number(midi);
        }
        const auto instrument = names.instruments.find(a.instrument);
        const QString key = QStringLiteral("%1, %2").arg(
            QString::fromStdString(music::keyFromScale(scale, a.keySignature)),
            QString::fromStdString(music::keySignatureName(a.keySignature)));
        // The time is in UTC, while the charts go by local days. An instrument without a name
        // appears as its id, and an input as its number when no naming function is set.
        // QString::number writes a decimal point in any locale, so a number never holds the
        // separating comma.
        lines << QStringList{QDateTime::fromMSecsSinceEpoch(a.time, Qt::UTC)
                                 .toString(Qt::ISODateWithMs),
                             field(QString::fromStdString(
                                 gameModeName(static_cast<GameMode>(a.mode)))),
                             optional(a.session),
                             field(instrument != names.instruments.end() ? instrument->second
                                                                         : a.instrument),
                             field(key),
                             field(QString::fromStdString(music::scaleTypeToString(scale))),
                             asked.join(QLatin1Char(' ')),
                             askedMidi.join(QLatin1Char(' ')),
                             a.expected ? noteName(*a.expected, a.keySignature) : QString(),
                             optional(a.expected),
                             noteName(a.played, a.keySignature),
                             QString::number(a.played),
                             a.right ? QStringLiteral("yes") : QStringLiteral("no"),
                             QString::number(a.responseMs),
                             a.cents ? QString::number(*a.cents, 'f', 1) : QString(),
                             field(names.input ? names.input(a.input) : QString::number(a.input)),
                             optional(a.stringNumber),
                             optional(a.fret),
                             a.timingMs ? QString::number(*a.timingMs, 'f', 1) : QString(),
                             a.toleranceMs ? QString::number(*a.toleranceMs, 'f', 1) : QString(),
                             a.tempo ? QString::number(*a.tempo, 'f', 1) : QString()}
                     .join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace historystats
