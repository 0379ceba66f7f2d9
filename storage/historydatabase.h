#pragma once

// The history of every judged answer, kept in an SQLite database (history.sqlite beside the
// log): the schema and its migrations, opening with a damaged file set aside, storing a batch
// in one transaction, and reading answers back. Each function works on the named connection of
// the calling thread; a connection is used only on the thread that opened it.

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace history {

// The newest schema; PRAGMA user_version holds the one a file has.
inline constexpr int kSchemaVersion = 3;

struct Answer
{
    qint64 time = 0;               // milliseconds since the epoch
    int mode = 0;                  // GameMode
    std::optional<qint64> session; // the scored session's start time, when in one
    QString instrument;            // the instrument's id
    int keySignature = 0;
    int scale = 0;               // music::ScaleType
    std::vector<int> asked;      // the question's notes, MIDI numbers
    std::optional<int> expected; // the note this answer was for, when the order is fixed
    int played = 0;              // MIDI number
    bool right = false;
    qint64 responseMs = 0;           // from the question being shown or heard to the verdict
    std::optional<double> cents;     // measured from the microphone
    int input = 0;                   // NoteOrigin
    std::optional<int> stringNumber; // where the fretboard knows it: 1 is the highest string
    std::optional<int> fret;
    // Played in time: early (below zero) or late by this much, within ± the tolerance, at the
    // tempo in quarter notes a minute.
    std::optional<double> timingMs;
    std::optional<double> toleranceMs;
    std::optional<double> tempo;

    bool operator==(const Answer&) const = default;
};

struct OpenResult
{
    bool ok = false;
    QString setAside; // where a damaged file was moved, when one was
    QString error;    // why it could not be opened, when it could not
};

// Opens (creating or migrating) the database at `path` as connection `connection`. A file that
// is not a database, or fails SQLite's quick check, is moved aside under a dated name and a new
// one started. Newer schemas than this program's are left alone and refused.
// `busyTimeoutMs`: how long a statement waits for another process that holds the file locked.
OpenResult open(const QString& connection, const QString& path, int busyTimeoutMs = 5000);
void close(const QString& connection);

// Brings the schema up to `version` (for tests of the migrations: kSchemaVersion otherwise);
// false with the reason in `error` when a step fails.
bool migrate(const QString& connection, int version, QString* error = nullptr);

// Stores the answers in one transaction; false with `error` set when the disk refused.
bool append(const QString& connection, const std::vector<Answer>& answers, QString* error);

struct Filter
{
    std::optional<int> mode;
    std::optional<QString> instrument;
    qint64 since = 0;       // milliseconds since the epoch
    std::size_t newest = 0; // at most this many of the newest, 0 for all
};

// Oldest first.
std::vector<Answer> read(const QString& connection, const Filter& filter);

// The filter as SQL: " WHERE ..." with its placeholders, and their values in order (the
// newest-answers limit aside).
QString whereOf(const Filter& filter);
QVariantList valuesOf(const Filter& filter);
bool clear(const QString& connection);

} // namespace history
