#pragma once

// What the progress window shows, computed from the practice history's answers: accuracy and
// median response time per day, accuracy per note and per place on the neck, and the
// intonation of the notes heard per day (the mean and spread of their cents). Pure; any thread.

#include "storage/historydatabase.h"

#include <QDate>

#include <map>
#include <vector>

namespace historystats {

struct Day
{
    QDate date; // local
    int answers = 0;
    int right = 0;
    double medianResponseMs = 0.0;
    // Intonation of the notes heard by the microphone that day.
    int measured = 0;
    double meanCents = 0.0;
    double spreadCents = 0.0; // standard deviation
};

struct Tally
{
    int answers = 0;
    int right = 0;
    double accuracy() const { return answers > 0 ? double(right) / answers : 0.0; }
};

// Oldest day first; days without answers are left out.
std::vector<Day> perDay(const std::vector<history::Answer>& answers);
// By the note asked (the note played when none was asked in order).
std::map<int, Tally> perNote(const std::vector<history::Answer>& answers);
// By string (1 is the highest) and fret, where the fretboard knew them.
std::map<std::pair<int, int>, Tally> perPlace(const std::vector<history::Answer>& answers);

// One line per answer with a heading line, for a spreadsheet.
QString toCsv(const std::vector<history::Answer>& answers);

} // namespace historystats
