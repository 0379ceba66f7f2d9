/*
 * Keeps the player's answers in a SQLite file, reached through a Qt connection that each call
 * looks up by name. open() comes first: it checks the file, moves a damaged one aside and starts
 * afresh, and brings the schema up to date through migrate(). After that append() adds a batch in
 * one transaction, read() returns the answers a filter selects, oldest first, and clear() empties
 * the table. close() ends the connection and forgets its name. The schema version lives in the
 * file itself, as SQLite's user_version, where 0 means that no step has run yet.
 */
#include "storage/historydatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace history {
namespace {

// Each step takes a file from the version before it to its own; a new file runs them all.
const char* const kMigrations[] = {
    // 1: the answers.
    "CREATE TABLE answers (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, mode INTEGER NOT "
    "NULL, session INTEGER, instrument TEXT NOT NULL, key_signature INTEGER NOT NULL, scale "
    "INTEGER NOT NULL, asked TEXT NOT NULL, expected INTEGER, played INTEGER NOT NULL, right "
    "INTEGER NOT NULL, response_ms INTEGER NOT NULL, cents REAL, input INTEGER NOT NULL)",
    // 2: where on the neck a note was played, and an index for the charts of one mode.
    "ALTER TABLE answers ADD COLUMN string_number INTEGER;"
    "ALTER TABLE answers ADD COLUMN fret INTEGER;"
    "CREATE INDEX answers_by_mode ON answers (mode, instrument, time_ms)",
    // 3: how early or late a note played in time was, its tolerance and the tempo.
    "ALTER TABLE answers ADD COLUMN timing_ms REAL;"
    "ALTER TABLE answers ADD COLUMN tolerance_ms REAL;"
    "ALTER TABLE answers ADD COLUMN tempo REAL",
};
// A step added without raising kSchemaVersion, or the reverse, fails to compile. Steps already
// applied are skipped by their number, so editing one changes new files but not existing ones.
static_assert(std::size(kMigrations) == kSchemaVersion);

// The error text is written on failure alone; a null pointer drops it.
bool run(QSqlDatabase& db, const QString& statement, QString* error = nullptr)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// SQLite's primary result codes that mean the file itself is bad, not the disk or the system.
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

// Decides what open() does with the file: Damaged gets it moved aside and replaced, Unreachable
// leaves it untouched.
enum class Health
{
    Sound,
    Damaged,
    Unreachable // an I/O error, a full disk: the file may well be fine
};

Health failureOf(const QSqlQuery& query, QString* error)
{
    // SQLite's extended codes carry the primary code in their low byte: 267 & 0xff is 11, a
    // corrupt file. Text that is no number converts to 0 and so counts as Unreachable, which
    // spares the file.
    const int code = query.lastError().nativeErrorCode().toInt() & 0xff;
    *error = query.lastError().text();
    return code == kCorrupt || code == kNotADatabase ? Health::Damaged : Health::Unreachable;
}

// Whether the file can be used; its schema version when it can.
Health healthOf(QSqlDatabase& db, int* version, QString* error)
{
    QSqlQuery query(db);
    // SQLite opens a file without reading it, so this first query is where a file that is no
    // database shows itself.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failureOf(query, error);
    *version = query.value(0).toInt();
    if (*version == 0)
        return Health::Sound; // new, or never written
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next())
        return failureOf(check, error);
    // quick_check answers with a single "ok" row, or with rows that describe problems; the first
    // row is enough to tell. It skips the comparison of indexes with their tables that makes the
    // full check slower.
    return check.value(0).toString() == QLatin1String("ok") ? Health::Sound : Health::Damaged;
}

int userVersion(QSqlDatabase& db)
{
    // A failed read counts as version 0, the same as a new file.
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
               ? query.value(0).toInt()
               : 0;
}

// Moves a damaged file and its journal aside; returns the new name, empty when it could not.
QString setAside(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = info.dir().filePath(
        QStringLiteral("%1-damaged-%2.%3").arg(info.completeBaseName(), stamp, info.suffix()));
    // The stamp is exact to the second, so a second file set aside within it needs a number:
    // history.db becomes history-damaged-STAMP.db, then history-damaged-STAMP-2.db.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.dir().filePath(QStringLiteral("%1-damaged-%2-%3.%4")
                                         .arg(info.completeBaseName(), stamp)
                                         .arg(n)
                                         .arg(info.suffix()));
    if (!QFile::rename(path, target))
        return {};
    // SQLite finds these files by the database's name. Left behind, an old journal would sit
    // beside the new file and be taken for its own. Either may be absent, and then its rename does
    // nothing.
    for (const char* journal : {"-wal", "-shm"})
        QFile::rename(path + QLatin1String(journal), target + QLatin1String(journal));
    return target;
}

QVariant optional(const auto& value)
{
    // An empty QVariant is bound as NULL, so a missing value stays distinct from 0 in the file.
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

// Runs each step in a transaction of its own together with its version number, so a failure leaves
// the file at the last version completed. From 1 to 3, v = 1 applies kMigrations[1] and writes 2,
// then v = 2 applies kMigrations[2] and writes 3. A file already at the version or beyond is left
// alone. The version asked for must not exceed the number of steps.
bool migrate(const QString& connection, int version, QString* error)
{
    QString scratch;
    QString* why = error ? error : &scratch;
    QSqlDatabase db = QSqlDatabase::database(connection);
    const int from = userVersion(db);
    for (int v = from; v < version; ++v) {
        if (!db.transaction()) {
            *why = db.lastError().text();
            return false;
        }
        // The SQLite driver executes one statement at a time, so a step is cut at its semicolons;
        // none may stand inside a literal.
        const QStringList statements =
            QString::fromLatin1(kMigrations[v]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        bool ok = true;
        // After a failure the remaining statements are skipped, which also keeps the first error
        // text from being overwritten.
        for (const QString& statement : statements)
            ok = ok && run(db, statement, why);
        // user_version is part of the transaction: a rollback takes it back along with the tables.
        ok = ok && run(db, QStringLiteral("PRAGMA user_version = %1").arg(v + 1), why);
        if (ok && !db.commit()) {
            *why = db.lastError().text();
            ok = false;
        }
        if (!ok) {
            // The reason is the failing step's; the rollback's own complaint would hide it.
            db.rollback();
            return false;
        }
    }
    return true;
}

OpenResult open(const QString& connection, const QString& path, int busyTimeoutMs)
{
    OpenResult result;
    // The first pass takes the file as it is; the second runs only after a damaged one was moved
    // away, and creates a new file at the same path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // A connection known by this name is reused, and fetched without opening it, because
            // the path and the busy timeout take effect when it opens.
            QSqlDatabase db =
                QSqlDatabase::contains(connection)
                    ? QSqlDatabase::database(connection, false)
                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
            if (!db.open()) {
                result.error = db.lastError().text();
                return result;
            }
            int version = 0;
            const Health health = healthOf(db, &version, &result.error);
            if (health == Health::Unreachable) {
                db.close();
                return result; // left as it is: a full disk or a failing one is no damage
            }
            if (health == Health::Sound) {
                // Refused before anything is written, since the steps only lead upwards and the
                // columns of a later schema are unknown here.
                if (version > kSchemaVersion) {
                    result.error = QStringLiteral("it was written by a newer version of Pelicorda");
                    db.close();
                    return result;
                }
                // WAL: a reader never waits for the writer, and a killed writer loses only the
                // transaction it was in.
                run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
                // Unlike WAL mode, which the file remembers, this setting belongs to the
                // connection and must be made at every opening. With WAL, a power cut may cost the
                // latest commits but does not corrupt the file.
                run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
                if (!migrate(connection, kSchemaVersion, &result.error)) {
                    db.close();
                    return result;
                }
                // ok is what tells success: after a damaged file was set aside, error may still
                // hold the reason from the first pass.
                result.ok = true;
                return result;
            }
            // The file must be closed before setAside() renames it; some systems refuse to rename
            // an open file.
            db.close();
        }
        if (attempt > 0)
            break;
        // Stays in the result even when the second pass succeeds, so the caller can tell where the
        // old file went.
        result.setAside = setAside(path);
        if (result.setAside.isEmpty()) {
            result.error = QStringLiteral("it is damaged and could not be moved aside");
            return result;
        }
    }
    result.error = QStringLiteral("a new file could not be started");
    return result;
}

void close(const QString& connection)
{
    {
        // The inner block destroys this handle before removeDatabase(), which otherwise warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Stores the whole batch or none of it, so a caller can retry the same batch after a failure
// without doubling answers. An empty batch succeeds. Unlike in migrate(), error must not be null.
bool append(const QString& connection, const std::vector<Answer>& answers, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen() || !db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO answers (time_ms, mode, session, instrument, key_signature, scale, asked, "
        "expected, played, right, response_ms, cents, input, string_number, fret, timing_ms, "
        "tolerance_ms, tempo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Answer& a : answers) {
        // The notes asked share one text column, separated by spaces: 60, 64 and 67 become "60 64
        // 67", which read() splits again.
        QStringList asked;
        for (const int midi : a.asked)
            asked << QString::number(midi);
        // Qt binds a null string as NULL, which the NOT NULL columns refuse (and with them the
        // whole batch, at every retry): an empty text is stored as empty.
        const auto text = [](const QString& s) {
            return QVariant(s.isNull() ? QString::fromLatin1("") : s);
        };
        // Values are bound by position, so this order must follow the column list of the INSERT,
        // with one value for each of its placeholders. exec() starts the positions over for the
        // next answer.
        for (const QVariant& value :
             {QVariant(a.time), QVariant(a.mode), optional(a.session), text(a.instrument),
              QVariant(a.keySignature), QVariant(a.scale), text(asked.join(QLatin1Char(' '))),
              optional(a.expected), QVariant(a.played), QVariant(a.right ? 1 : 0),
              QVariant(a.responseMs), optional(a.cents), QVariant(a.input),
              optional(a.stringNumber), optional(a.fret), optional(a.timingMs),
              optional(a.toleranceMs), optional(a.tempo)})
            insert.addBindValue(value);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        // Ends the transaction that a failed commit can leave open, which would block the next one
        // on this connection.
        db.rollback();
        return false;
    }
    return true;
}

// Builds the conditions with placeholders alone; valuesOf() supplies the values and must test the
// same fields in the same order. With a mode but no instrument the text is " WHERE time_ms >= ?
// AND mode = ?" and the values are since and mode.
QString whereOf(const Filter& filter)
{
    QString sql = QStringLiteral(" WHERE time_ms >= ?");
    if (filter.mode)
        sql += QStringLiteral(" AND mode = ?");
    if (filter.instrument)
        sql += QStringLiteral(" AND instrument = ?");
    return sql;
}

QVariantList valuesOf(const Filter& filter)
{
    QVariantList values{filter.since};
    if (filter.mode)
        values << *filter.mode;
    if (filter.instrument)
        values << *filter.instrument;
    return values;
}

std::vector<Answer> read(const QString& connection, const Filter& filter)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QString sql =
        QStringLiteral("SELECT time_ms, mode, session, instrument, key_signature, scale, asked, "
                       "expected, played, right, response_ms, cents, input, string_number, fret, "
                       "timing_ms, tolerance_ms, tempo FROM answers") +
        whereOf(filter) + QStringLiteral(" ORDER BY time_ms DESC, id DESC");
    // The limit applies to the descending order, so it keeps the latest answers; 0 or less means
    // no limit.
    if (filter.newest > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.newest);
    QSqlQuery query(db);
    // Rows are read once from first to last, so Qt need not cache those already passed.
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : valuesOf(filter))
        query.addBindValue(value);
    std::vector<Answer> answers;
    // A failed query gives an empty list, which the caller cannot tell from a filter that matches
    // nothing.
    if (!query.exec())
        return answers;
    auto optionalInt = [](const QVariant& v) {
        // NULL has to be tested first, because toInt() would turn it into 0, a valid fret.
        return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
    };
    auto optionalReal = [](const QVariant& v) {
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    };
    while (query.next()) {
        Answer a;
        // The column numbers follow the SELECT list above; a new column belongs at its end, or the
        // numbers after it shift.
        a.time = query.value(0).toLongLong();
        a.mode = query.value(1).toInt();
        if (!query.value(2).isNull())
            a.session = query.value(2).toLongLong();
        a.instrument = query.value(3).toString();
        a.keySignature = query.value(4).toInt();
        a.scale = query.value(5).toInt();
        // Skipping empty parts makes an empty text an empty list instead of a single note 0.
        for (const QString& midi :
             query.value(6).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            a.asked.push_back(midi.toInt());
        a.expected = optionalInt(query.value(7));
        a.played = query.value(8).toInt();
        a.right = query.value(9).toInt() != 0;
        a.responseMs = query.value(10).toLongLong();
        if (!query.value(11).isNull())
            a.cents = query.value(11).toDouble();
        a.input = query.value(12).toInt();
        a.stringNumber = optionalInt(query.value(13));
        a.fret = optionalInt(query.value(14));
        a.timingMs = optionalReal(query.value(15));
        a.toleranceMs = optionalReal(query.value(16));
        a.tempo = optionalReal(query.value(17));
        answers.push_back(std::move(a));
    }
    // Puts the answers in order of time. With times 10, 20, 30 and 40 and newest 2, the query
    // yields 40, 30 and the caller gets 30, 40. The id settles the order of equal times.
    std::reverse(answers.begin(), answers.end());
    return answers;
}

bool clear(const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // Deletes the rows but keeps the table, its index and the schema version, so append() can go
    // on at once.
    return run(db, QStringLiteral("DELETE FROM answers"));
}

} // namespace history
