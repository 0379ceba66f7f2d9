/*
 * Condenses a list of answers into figures for display, or writes them out as CSV text. Each
 * function makes one pass over the answers, gathering them in a map ordered by its key, so the
 * results come out sorted whatever the order of the input. The daily figures need a second pass,
 * since a median and a spread can be worked out only once a day's samples are complete. Nothing is
 * kept between calls.
 */
#include "storage/historystats.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace historystats {
namespace {

// Takes a copy because it sorts. An even count averages the middle two: 300, 500, 900, 1100 gives
// 700.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

std::vector<Day> perDay(const std::vector<history::Answer>& answers)
{
    // Each day carries its response times first and its cents second until the totals are worked
    // out.
    std::map<QDate, std::pair<Day, std::pair<std::vector<double>, std::vector<double>>>> days;
    for (const history::Answer& a : answers) {
        // The local date, so an answer just after midnight counts for the new day, and a change of
        // time zone can move answers between days.
        const QDate date = QDateTime::fromMSecsSinceEpoch(a.time).date();
        auto& [day, samples] = days[date];
        day.date = date;
        ++day.answers;
        day.right += a.right ? 1 : 0;
        samples.first.push_back(double(a.responseMs));
        if (a.cents)
            samples.second.push_back(*a.cents);
    }
    std::vector<Day> out;
    for (auto& [date, entry] : days) {
        Day& day = entry.first;
        day.medianResponseMs = median(entry.second.first);
        const std::vector<double>& cents = entry.second.second;
        day.measured = static_cast<int>(cents.size());
        // Without measured notes the mean and spread stay 0; measured tells that apart from
        // perfect intonation.
        if (!cents.empty()) {
            double sum = 0.0;
            for (const double c : cents)
                sum += c;
            day.meanCents = sum / double(cents.size());
            double squares = 0.0;
            for (const double c : cents)
                squares += (c - day.meanCents) * (c - day.meanCents);
            // Divides by the full count, not one less: cents of 4 and -2 have mean 1 and spread 3,
            // and a single note has spread 0.
            day.spreadCents = std::sqrt(squares / double(cents.size()));
        }
        out.push_back(day);
    }
    return out;
}

std::map<int, Tally> perNote(const std::vector<history::Answer>& answers)
{
    std::map<int, Tally> notes;
    for (const history::Answer& a : answers) {
        // A wrong answer counts against the note that was wanted: 65 played for an expected 64
        // lowers the accuracy of 64.
        Tally& t = notes[a.expected.value_or(a.played)];
        ++t.answers;
        t.right += a.right ? 1 : 0;
    }
    return notes;
}

std::map<std::pair<int, int>, Tally> perPlace(const std::vector<history::Answer>& answers)
{
    std::map<std::pair<int, int>, Tally> places;
    for (const history::Answer& a : answers) {
        if (!a.stringNumber || !a.fret)
            continue;
        Tally& t = places[{*a.stringNumber, *a.fret}];
        ++t.answers;
        t.right += a.right ? 1 : 0;
    }
    return places;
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
        // The name is the one free text in a line, so it is quoted and its own quotes are doubled;
        // a comma in it then doesn't split the field.
        QString instrument = a.instrument;
        instrument.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // In UTC, unlike the local days of perDay. The notes asked are joined by spaces to stay
        // within one field, and absent values leave their field empty.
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
