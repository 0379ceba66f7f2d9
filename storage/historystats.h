#pragma once

// What the progress window shows of the practice history: how many notes were asked and how
// many right first time (an answer just after a wrong one to the same note puts it right, and
// counts apart), the best streak, those per day (per week past a month), the median response
// time, accuracy per note and per place on the neck, and the intonation of the notes heard (the
// mean and spread of their cents). Computed in SQL on a connection of the history, so
// a million answers are summed up by the database, not read into memory. Any thread; a
// connection only on the thread that opened it.

#include "storage/historydatabase.h"

#include <QDate>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace historystats {

// Past this span of answers the charts go by week.
inline constexpr qint64 kWeeklyPastMs = 30LL * 24 * 60 * 60 * 1000;

struct Day
{
    QDate date;             // local; a week's Monday when weekly
    int asked = 0;          // notes asked: first tries
    int rightFirstTime = 0; // first tries right
    double medianResponseMs = 0.0;
    // Intonation of the notes heard by the microphone that day.
    int measured = 0;
    double meanCents = 0.0;
    double spreadCents = 0.0; // standard deviation
    // The timing of the notes played in time that day: how many, how many in time, and the
    // mean and spread of how early (below zero) or late they were.
    int timed = 0;
    int inTime = 0;
    double meanTimingMs = 0.0;
    double spreadTimingMs = 0.0;
};

// First tries at notes, and those right.
struct Tally
{
    int answers = 0;
    int right = 0;
    double accuracy() const { return answers > 0 ? double(right) / answers : 0.0; }
};

// Whose intonation is charted: every note heard, one string's (1 is the highest) or one note's.
struct IntonationOf
{
    std::optional<int> stringNumber;
    std::optional<int> note; // MIDI number
    bool operator==(const IntonationOf&) const = default;
};

struct Summary
{
    bool available = true;  // the history could be read at all
    int answers = 0;        // every answer, corrections too
    int asked = 0;          // notes asked: first tries
    int rightFirstTime = 0; // first tries right
    int corrected = 0;      // right answers after a wrong one to the same note
    int bestStreak = 0;     // first tries right in a row
    bool weekly = false;    // `days` and `intonation` are weeks
    std::vector<Day> days;  // oldest first; days without answers are left out
    // By the note asked (the note played when none was asked in order).
    std::map<int, Tally> notes;
    // The same, of the answers whose place on the neck is not known.
    std::map<int, Tally> unplacedNotes;
    // By string (1 is the highest) and fret, where the fretboard knew them.
    std::map<std::pair<int, int>, Tally> places;
    // The strings and notes of the answers whose cents were measured, to chart one of them.
    std::set<int> measuredStrings, measuredNotes;
    std::vector<Day> intonation; // days with cents measured, of `IntonationOf`
    std::vector<Day> timing;     // days with notes played in time
    std::size_t unstored = 0;    // answers recorded but not stored yet: they are not counted
};

// Everything above for the answers the filter chooses, on `connection`; with `intonationOnly`
// only the totals and the intonation (another string or note chosen for the chart).
Summary summarize(const QString& connection, const history::Filter& filter, const IntonationOf& of,
                  bool intonationOnly = false);

// What the codes of the history are called, for a person to read.
struct CsvNames
{
    std::map<QString, QString> instruments; // by id
    std::function<QString(int)> input;      // by NoteOrigin
};

// One line per answer with a heading line, for a spreadsheet: modes, instruments, keys, scales,
// inputs and notes by name, each note's MIDI number beside it.
QString toCsv(const std::vector<history::Answer>& answers, const CsvNames& names);

} // namespace historystats
