#include "storage/historystats.h"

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

// The local day of an answer, as QDate names it.
constexpr auto kDay = "date(time_ms / 1000, 'unixepoch', 'localtime')";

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

// Per day: answers, right ones, and the mean and spread of the cents measured.
std::vector<Day> daysOf(const QString& connection, const QString& where, const QVariantList& values)
{
    std::vector<Day> days;
    QSqlQuery query =
        prepared(connection,
                 QStringLiteral("SELECT %1 AS day, COUNT(*), SUM(right), COUNT(cents), AVG(cents), "
                                "AVG(cents * cents) FROM answers")
                         .arg(QLatin1String(kDay)) +
                     where + QStringLiteral(" GROUP BY day ORDER BY day"),
                 values);
    while (query.next()) {
        Day day;
        day.date = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        day.answers = query.value(1).toInt();
        day.right = query.value(2).toInt();
        day.measured = query.value(3).toInt();
        if (day.measured > 0) {
            day.meanCents = query.value(4).toDouble();
            const double variance = query.value(5).toDouble() - day.meanCents * day.meanCents;
            day.spreadCents = std::sqrt(std::max(0.0, variance));
        }
        days.push_back(day);
    }
    return days;
}

// The median response time of each day: the middle answer, or the mean of the middle two.
void addMedians(const QString& connection, const QString& where, const QVariantList& values,
                std::vector<Day>& days)
{
    QSqlQuery query = prepared(
        connection,
        QStringLiteral("WITH chosen AS (SELECT %1 AS day, response_ms FROM answers")
                .arg(QLatin1String(kDay)) +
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

} // namespace

Summary summarize(const QString& connection, const history::Filter& filter, const IntonationOf& of,
                  bool intonationOnly)
{
    Summary summary;
    const QString where = history::whereOf(filter);
    const QVariantList values = history::valuesOf(filter);
    const QString from = QStringLiteral(" FROM answers") + where;

    QSqlQuery total =
        prepared(connection, QStringLiteral("SELECT COUNT(*), SUM(right)") + from, values);
    if (!total.next()) {
        summary.available = false;
        return summary;
    }
    summary.answers = total.value(0).toInt();
    summary.right = total.value(1).toInt();
    if (summary.answers == 0)
        return summary;

    QString measured = where + QStringLiteral(" AND cents IS NOT NULL");
    QVariantList measuredValues = values;
    if (of.stringNumber) {
        measured += QStringLiteral(" AND string_number = ?");
        measuredValues << *of.stringNumber;
    }
    if (of.note) {
        measured += QStringLiteral(" AND played = ?");
        measuredValues << *of.note;
    }
    summary.intonation = daysOf(connection, measured, measuredValues);
    if (intonationOnly)
        return summary;

    summary.days = daysOf(connection, where, values);
    addMedians(connection, where, values, summary.days);
    summary.notes = tallies<int>(
        prepared(connection,
                 QStringLiteral("SELECT COALESCE(expected, played) AS note, COUNT(*), SUM(right)") +
                     from + QStringLiteral(" GROUP BY note"),
                 values),
        [](const QSqlQuery& q) { return q.value(0).toInt(); });
    summary.places = tallies<std::pair<int, int>>(
        prepared(connection,
                 QStringLiteral("SELECT string_number, fret, COUNT(*), SUM(right)") + from +
                     QStringLiteral(" AND string_number IS NOT NULL AND fret IS NOT NULL GROUP "
                                    "BY string_number, fret"),
                 values),
        [](const QSqlQuery& q) { return std::pair(q.value(0).toInt(), q.value(1).toInt()); });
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

QString toCsv(const std::vector<history::Answer>& answers)
{
    auto optional = [](const auto& value) { return value ? QString::number(*value) : QString(); };
    QStringList lines{QStringLiteral(
        "time,mode,session,instrument,key_signature,scale,asked,expected,played,right,"
        "response_ms,cents,input,string,fret")};
    for (const history::Answer& a : answers) {
        QStringList asked;
        for (const int midi : a.asked)
            asked << QString::number(midi);
        QString instrument = a.instrument;
        instrument.replace(QLatin1Char('"'), QLatin1String("\"\""));
        lines << QStringList{QDateTime::fromMSecsSinceEpoch(a.time, Qt::UTC)
                                 .toString(Qt::ISODateWithMs),
                             QString::number(a.mode),
                             optional(a.session),
                             QString(QLatin1Char('"') + instrument + QLatin1Char('"')),
                             QString::number(a.keySignature),
                             QString::number(a.scale),
                             asked.join(QLatin1Char(' ')),
                             optional(a.expected),
                             QString::number(a.played),
                             a.right ? QStringLiteral("1") : QStringLiteral("0"),
                             QString::number(a.responseMs),
                             a.cents ? QString::number(*a.cents, 'f', 1) : QString(),
                             QString::number(a.input),
                             optional(a.stringNumber),
                             optional(a.fret)}
                     .join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace historystats
