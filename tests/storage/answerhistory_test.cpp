// The practice history on disk: answers survive a writer killed at any moment, a damaged file is
// set aside and a new one started, and a file of the first schema is brought up to date.

#include "storage/answerhistory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace {

history::Answer answer(int n)
{
    history::Answer a;
    a.time = 1'700'000'000'000 + n;
    a.mode = 3;
    a.session = 1'699'999'999'000;
    a.instrument = QStringLiteral("2");
    a.keySignature = -2;
    a.scale = 1;
    a.asked = {60, 64, 67};
    a.expected = 64;
    a.played = 60 + n % 12;
    a.right = n % 3 != 0;
    a.responseMs = 400 + n;
    a.cents = -12.5;
    a.input = 0;
    a.stringNumber = 3;
    a.fret = 5;
    if (a.right && n % 2 == 0) {
        // Played in time: a few milliseconds late, at a normal tolerance.
        a.timingMs = 7.5 + n;
        a.toleranceMs = 80.0;
        a.tempo = 96.0;
    }
    return a;
}

// The writer process run to its end on a disk of its mode: what it printed and what it logged.
struct WriterRun
{
    QString output, log;
};

WriterRun runWriter(const QString& file, const char* first, const char* mode)
{
    QProcess writer;
    writer.start(QStringLiteral(HISTORY_WRITER), {file, first, mode});
    EXPECT_TRUE(writer.waitForFinished(30000));
    WriterRun run{QString::fromLocal8Bit(writer.readAllStandardOutput()),
                  QString::fromLocal8Bit(writer.readAllStandardError())};
    EXPECT_EQ(writer.exitCode(), 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().endsWith("done")) << run.output.toStdString();
    EXPECT_EQ(run.output.count("problem:"), 1) << "one report: " << run.output.toStdString();
    return run;
}

} // namespace

// Six writers in turn add to one file and each is killed with SIGKILL, which leaves a process no
// chance to clean up. After each kill the file is opened again in this process and must hold at
// least what the writers had reported as stored.
TEST(AnswerHistory, AnswersStoredByAWriterKilledAtRandomMomentsAllSurvive)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    // A fixed seed repeats the same series of delays from run to run, though where in its work the
    // kill catches the writer still varies.
    std::mt19937 random(11);
    long long mustHave = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        // The count so far becomes the number of the writer's first answer, so numbering goes on
        // without a gap. With 130 answers in the file the writer starts at 130, flushes after
        // answer 149 and prints "stored 20".
        writer.start(QStringLiteral(HISTORY_WRITER), {file, QString::number(mustHave)});
        ASSERT_TRUE(writer.waitForStarted());
        QByteArray output;
        // Waits for the first report before the delay starts, since without one there would be no
        // count to read below and nothing the file is bound to hold.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                writer.waitForReadyRead(10);
                output += writer.readAllStandardOutput();
                return output.contains("stored");
            },
            10000));
        QTest::qWait(std::uniform_int_distribution(5, 150)(random));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        // The writer must be gone before the file is opened again, and only then is its output
        // complete: the next line picks up reports printed between the last read and the kill.
        ASSERT_TRUE(writer.waitForFinished());
        output += writer.readAllStandardOutput();
        // The last count it printed was committed before the kill.
        const QList<QByteArray> lines = output.trimmed().split('\n');
        const long long printed = lines.last().split(' ').last().toLongLong();
        // The writer counts from its own first answer, so its number is added to what earlier
        // rounds left.
        mustHave += printed;

        AnswerHistory reopened(file);
        QSignalSpy problems(&reopened, &AnswerHistory::problem);
        const auto stored = reopened.read({});
        EXPECT_TRUE(problems.isEmpty()) << "round " << round;
        // More than the reported number may be there, because a flush can finish just before the
        // kill without its line being printed.
        EXPECT_GE(static_cast<long long>(stored.size()), mustHave) << "round " << round;
        // Whatever was found now has to survive the next rounds too, and the next writer numbers
        // on from it. This keeps each answer's response time equal to its place in the list, which
        // the loop below relies on.
        mustHave = static_cast<long long>(stored.size());
        // Every answer of every run, whole and in order, none twice.
        for (std::size_t i = 0; i < stored.size(); ++i)
            ASSERT_EQ(stored[i].responseMs, static_cast<qint64>(i)) << "round " << round;
    }
}

// A full disk is reported once, the answers that came before it stay, and practice goes on.
// The history was once set aside as damaged when the disk could not even hold its index.
TEST(AnswerHistory, AFullDiskIsReportedOnceAndPracticeGoesOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    {
        AnswerHistory answers(file);
        for (int n = 0; n < 100; ++n)
            answers.record(answer(n));
    }
    const WriterRun run = runWriter(file, "100", "--nearly-full");
    EXPECT_EQ(run.output.count("problem: The practice history could not be saved"), 1)
        << run.output.toStdString();

    AnswerHistory reopened(file);
    const auto stored = reopened.read({});
    EXPECT_TRUE(QDir(dir.path()).entryList({"*damaged*"}).isEmpty()) << "a sound file set aside";
    ASSERT_GE(stored.size(), 100u);
    EXPECT_EQ(stored.front(), answer(0));
}

// A disk full at start-up turned the history off for the whole run, with an empty reason ("The
// practice history cannot be kept ()") and nothing in the log: once space came back, 0 of 3,000
// answers were stored. The history is tried again as writes are, its queue kept.
TEST(AnswerHistory, AHistoryThatCannotBeMadeAtStartIsMadeOnceThereIsRoomWithEveryAnswer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    const WriterRun run = runWriter(file, "0", "--full-then-freed");
    const QString& output = run.output;
    const QString& log = run.log;
    const qsizetype said = output.indexOf("problem: The practice history cannot be opened (");
    ASSERT_GE(said, 0) << output.toStdString();
    EXPECT_LT(said, output.indexOf("freed")) << "said while the disk was full";
    EXPECT_FALSE(output.contains("()")) << "a reason is given: " << output.toStdString();
    EXPECT_TRUE(log.contains("Practice history: The practice history cannot be opened"))
        << "the log says so too: " << log.toStdString();

    AnswerHistory reopened(file);
    const auto stored = reopened.read({});
    ASSERT_EQ(stored.size(), 100u) << "the answers from before the room came back are kept too";
    EXPECT_EQ(stored.front().responseMs, 0);
    EXPECT_EQ(stored.back().responseMs, 99);
}

// Another process holding the history locked (an sqlite3 shell in a transaction) froze the
// window: a read waited for the writer, which waited out SQLite's five seconds for the lock.
// A read waits a moment at most; what is not stored yet is read later, and the progress
// window's figures say that some answers are still waiting.
TEST(AnswerHistory, AFileAnotherProcessHoldsLockedHoldsUpNoRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    AnswerHistory answers(file);
    for (int n = 0; n < 10; ++n)
        answers.record(answer(n));
    ASSERT_TRUE(answers.flush());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec("BEGIN EXCLUSIVE")) << hold.lastError().text().toStdString();
        ASSERT_TRUE(hold.exec("INSERT INTO answers (time_ms, mode, instrument, key_signature, "
                              "scale, asked, played, right, response_ms, input) VALUES (1, 0, "
                              "'0', 0, 0, '', 60, 1, 1, 0)"));
        for (int n = 10; n < 13; ++n)
            answers.record(answer(n));
        QElapsedTimer clock;
        clock.start();
        const auto read = answers.read({});
        // Not a benchmark: waiting for the lock shows here as five seconds.
        EXPECT_LT(clock.elapsed(), 2000) << "the read waited for the lock";
        EXPECT_EQ(read.size(), 10u) << "what was stored is read";

        QSignalSpy figures(&answers, &AnswerHistory::summaryReady);
        answers.summarize({}, {});
        ASSERT_TRUE(figures.wait(15000));
        const auto summary = figures.first().at(1).value<historystats::Summary>();
        EXPECT_EQ(summary.answers, 10);
        EXPECT_EQ(summary.unstored, 3u);
        ASSERT_TRUE(hold.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("other");
    // A flush does not wait on a file that refused: the batch is tried again at the next turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.read({}).size() == 13u; }, 10000))
        << "stored once the lock is let go";
}

// Runs the same steps for a file cut to half its length and for one overwritten with random bytes.
TEST(AnswerHistory, ADamagedFileIsSetAsideAndANewOneStarted)
{
    for (const char* damage : {"truncated", "garbage"}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        {
            AnswerHistory answers(file);
            for (int n = 0; n < 2000; ++n)
                answers.record(answer(n));
            answers.flush();
        }
        QFile f(file);
        if (std::string(damage) == "truncated") {
            // The resize works by file name, without opening the file. In the other branch the
            // close below matters, as it writes out the buffered noise before the bytes are read
            // back.
            ASSERT_TRUE(f.resize(f.size() / 2));
        } else {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            std::mt19937 random(3);
            QByteArray noise(50000, '\0');
            for (char& c : noise)
                c = static_cast<char>(random());
            f.write(noise);
        }
        f.close();
        // Taken before the history touches the file, to be compared later with the copy it sets
        // aside.
        const QByteArray damaged = [&] {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            return in.readAll();
        }();

        AnswerHistory answers(file);
        QSignalSpy problems(&answers, &AnswerHistory::problem);
        answers.record(answer(1));
        answers.flush();
        // The spy's wait counts only signals that arrive while it runs, so the report has to come
        // through the event loop after flush has returned.
        ASSERT_TRUE(problems.wait(5000)) << damage;
        const QString message = problems.first().first().toString();
        EXPECT_TRUE(message.startsWith("The practice history could not be read, so a new one was "
                                       "started; the old file was kept as"))
            << damage << ": " << message.toStdString();
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("history-damaged-*.sqlite")});
        ASSERT_EQ(aside.size(), 1) << damage;
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged) << damage << ": the old file is kept as it was";
        const auto stored = answers.read({});
        // The new file holds just the answer recorded after the damage; none of the 2000 old ones
        // is carried over.
        ASSERT_EQ(stored.size(), 1u) << damage;
        EXPECT_EQ(stored.front(), answer(1));
    }
}

TEST(AnswerHistory, AFileOfTheFirstSchemaIsBroughtUpToDateKeepingItsAnswers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    {
        // A file as the first version of the history wrote it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "first");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(history::migrate("first", 1));
        QSqlQuery insert(db);
        ASSERT_TRUE(insert.exec(
            "INSERT INTO answers (time_ms, mode, session, instrument, key_signature, scale, asked, "
            "expected, played, right, response_ms, cents, input) VALUES (1700000000000, 3, NULL, "
            "'2', -2, 1, '60 64 67', 64, 62, 0, 850, 7.5, 1)"));
        QSqlQuery version(db);
        ASSERT_TRUE(version.exec("PRAGMA user_version") && version.next());
        EXPECT_EQ(version.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase("first");

    AnswerHistory answers(file);
    answers.record(answer(4)); // played in time: its timing is kept in the new columns
    answers.flush();
    const auto stored = answers.read({});
    ASSERT_EQ(stored.size(), 2u);
    history::Answer old;
    old.time = 1'700'000'000'000;
    old.mode = 3;
    old.instrument = "2";
    old.keySignature = -2;
    old.scale = 1;
    old.asked = {60, 64, 67};
    old.expected = 64;
    old.played = 62;
    old.responseMs = 850;
    old.cents = 7.5;
    old.input = 1;
    EXPECT_EQ(stored[0], old) << "an answer of the first schema, with no string, fret or timing";
    EXPECT_EQ(stored[1], answer(4));
    ASSERT_TRUE(stored[1].timingMs);
}

TEST(AnswerHistory, ReadsByModeInstrumentAndTimeAndClears)
{
    QTemporaryDir dir;
    AnswerHistory answers(dir.filePath(QStringLiteral("history.sqlite")));
    // The 30 answers split evenly: ten for each of modes 0 to 2 and fifteen for each of two
    // instruments. They are read without a flush, so a read has to include answers just recorded.
    for (int n = 0; n < 30; ++n) {
        history::Answer a = answer(n);
        a.mode = n % 3;
        a.instrument = QString::number(n % 2);
        answers.record(a);
    }
    EXPECT_EQ(answers.read({}).size(), 30u);
    // The filter's parts are mode, instrument, earliest time and greatest number of answers; an
    // empty optional or a 0 leaves that part open.
    EXPECT_EQ(answers.read({1, std::nullopt, 0, 0}).size(), 10u);
    // Mode 1 with instrument "1" needs n % 3 and n % 2 both to be 1, which holds for 1, 7, 13, 19
    // and 25.
    EXPECT_EQ(answers.read({1, QStringLiteral("1"), 0, 0}).size(), 5u);
    // The earliest time is itself included: answers 20 to 29 make ten.
    EXPECT_EQ(answers.read({std::nullopt, std::nullopt, answer(20).time, 0}).size(), 10u);
    const auto newest = answers.read({std::nullopt, std::nullopt, 0, 4});
    ASSERT_EQ(newest.size(), 4u);
    EXPECT_EQ(newest.front().time, answer(26).time) << "the newest four, oldest first";
    EXPECT_EQ(newest.back().time, answer(29).time);
    EXPECT_TRUE(answers.clear());
    EXPECT_TRUE(answers.read({}).empty());
}
