// The detect tool as a user runs it: its fixed first two columns, and one clear error line
// with exit status 2 for a file it cannot use.

#include "testaudio.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int status;
    QStringList out;
    QString err;
};

// Runs the tool to its end, waiting at most 30 seconds. Empty lines are dropped from the output,
// so the line feed after the last line doesn't add an entry to the count.
ToolRun detect(const QStringList& arguments)
{
    QProcess tool;
    tool.start(PELICORDA_DETECT, arguments);
    tool.waitForFinished(30000);
    return {tool.exitCode(),
            QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace

TEST(DetectTool, PrintsOneLinePerFrame)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("a3.wav");
    // Four times 8192 samples must give exactly four lines, one for each 8192.
    testaudio::writeWav(wav.toStdString(), testaudio::tone(220.0, 0.3f, 8192 * 4));
    const ToolRun run = detect({wav});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList columns = run.out[i].split(' ');
        // This stops the test before a short line is indexed out of range. The columns checked
        // below are the frame number from 0, the frequency within 2 Hz and the note name.
        ASSERT_GE(columns.size(), 6) << run.out[i].toStdString();
        EXPECT_EQ(columns[0].toInt(), i);
        EXPECT_NEAR(columns[1].toDouble(), 220.0, 2.0) << run.out[i].toStdString();
        EXPECT_EQ(columns[2], "A3");
    }
}

// The search reaches C8 unless told to stop lower: a C7 is C7 by default and with a 61-key
// keyboard's top, and an octave low where the search stops at the former 1300 Hz.
TEST(DetectTool, SearchesUpToTheHighestNoteItIsGiven)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("c7.wav");
    testaudio::writeWav(wav.toStdString(), testaudio::tone(2093.0, 0.3f, 8192 * 3));
    for (const auto& [arguments, name] :
         {std::pair{QStringList{wav}, QString("C7")},
          std::pair{QStringList{wav, "--highest", "96"}, QString("C7")},
          std::pair{QStringList{wav, "--highest", "84"}, QString("C6")}}) {
        const ToolRun run = detect(arguments);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        ASSERT_EQ(run.out.size(), 3);
        EXPECT_EQ(run.out[1].split(' ').value(2), name) << arguments.join(' ').toStdString();
    }
    const ToolRun events = detect({"--events", wav, "--highest", "96"});
    ASSERT_EQ(events.status, 0) << events.err.toStdString();
    ASSERT_GE(events.out.size(), 2);
    EXPECT_EQ(events.out[1].split(' ').value(1), "96") << "the pipeline searches as far";
    // The third column: where the note began, before its decision and near the tone's start.
    const QStringList event = events.out[1].split(' ');
    ASSERT_EQ(event.size(), 3) << events.out[1].toStdString();
    EXPECT_LE(event[2].toLongLong(), event[0].toLongLong());
    EXPECT_LE(event[2].toLongLong(), 1024) << "the tone starts the file";
    EXPECT_EQ(detect({wav, "--highest", "200"}).status, 2);
}

TEST(DetectTool, RefusesWhatItCannotReadWithStatusTwo)
{
    QTemporaryDir dir;
    const QString wrongRate = dir.filePath("cd.wav");
    // The tone is the same kind as in the test above; the rate of 44100 is what makes this file
    // unusable.
    testaudio::writeWav(wrongRate.toStdString(), testaudio::tone(220.0, 0.3f, 8192), 44100);
    const QString notWav = dir.filePath("notes.txt");
    QFile text(notWav);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    // Closing writes out the buffered text, which the tool, a separate process, could otherwise
    // miss.
    text.close();

    for (const QStringList& arguments : {QStringList{wrongRate}, QStringList{notWav}, QStringList{},
                                         QStringList{dir.filePath("missing.wav")}}) {
        const ToolRun run = detect(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("detect: ")) << run.err.toStdString();
    }
}
