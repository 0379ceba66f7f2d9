// Times the progress window on a history of 100,000 answers (a year of daily practice), or as
// many as asked: the GUI thread's own time (its CPU time, from opening the window to every tab
// drawn with the figures in), the time until the figures are in (summed up on the history's
// thread), and the memory the window took at its peak; then what storing one answer costs the
// GUI thread. Prints its figures; not a test.
//
//   progress_bench [ANSWERS]

#include "dialogs/progressdialog.h"
#include "games/gamemode.h"
#include "storage/answerhistory.h"
#include "storage/historydatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <random>
#include <vector>

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// The CPU time of the calling thread: what it spent working, not waiting.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A line of /proc/self/status in kB: "VmRSS:" now, "VmHWM:" at the peak.
long residentKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

// Makes up one answer from the generator, drawing the fields in a fixed order, so the same seed
// gives the same sequence of draws. Notes run from 40 to 79, about three in four are right, and a
// wrong one is played a semitone too high.
history::Answer answerAt(qint64 time, std::mt19937& random)
{
    history::Answer a;
    a.time = time;
    a.mode = static_cast<int>(GameMode::RandomNotes);
    a.instrument = QStringLiteral("0");
    const int note = 40 + static_cast<int>(random() % 40);
    a.asked = {note};
    a.expected = note;
    a.right = random() % 4 != 0;
    a.played = a.right ? note : note + 1;
    a.responseMs = 500 + static_cast<qint64>(random() % 3000);
    // The remainder becomes an int before 20 is taken off: random() is unsigned, and 5 - 20 would
    // wrap instead of giving -15.
    a.cents = double(static_cast<int>(random() % 41) - 20);
    a.stringNumber = 1 + static_cast<int>(random() % 6);
    a.fret = static_cast<int>(random() % 13);
    return a;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    std::mt19937 random(1);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        // Stored directly in batches: the history's queue keeps at most kMaxQueued answers.
        const QString connection = QStringLiteral("fixture");
        history::open(connection, dir.filePath(QStringLiteral("history.sqlite")));
        std::vector<history::Answer> batch;
        for (int i = 0; i < count; ++i) {
            batch.push_back(
                answerAt(now - 365 * kDayMs + qint64(i) * (365 * kDayMs / count), random));
            if (batch.size() == 10000 || i + 1 == count) {
                QString error;
                if (!history::append(connection, batch, &error)) {
                    std::fprintf(stderr, "progress_bench: %s\n", qPrintable(error));
                    return 1;
                }
                batch.clear();
            }
        }
        history::close(connection);
    }

    AnswerHistory answers(dir.filePath(QStringLiteral("history.sqlite")));
    answers.read({std::nullopt, std::nullopt, now, 1}); // the reader's connection, opened once
    std::ofstream("/proc/self/clear_refs") << "5";      // the peak memory counts from here
    const long before = residentKilobytes("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const double guiStart = threadCpuMs();
    ProgressDialog dialog(answers, {{0, QStringLiteral("Guitar")}},
                          static_cast<int>(GameMode::RandomNotes), 0);
    auto* period = dialog.findChild<QComboBox*>(QStringLiteral("cboPeriod"));
    period->setCurrentIndex(2); // all time: every answer
    dialog.resize(820, 620);
    dialog.show();
    QEventLoop figuresIn;
    // After the dialog's own receiver, which takes the figures in.
    QObject::connect(&answers, &AnswerHistory::summaryReady, &figuresIn, [&] {
        if (dialog.isUpToDate())
            figuresIn.quit();
    });
    if (!dialog.isUpToDate())
        figuresIn.exec();
    const double figuresMs = double(timer.nsecsElapsed()) / 1e6;
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabsProgress"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        dialog.grab();
    }
    const double guiMs = threadCpuMs() - guiStart;
    const long peak = residentKilobytes("VmHWM:");
    std::printf("progress window, %d answers: the GUI thread busy %.0f ms (open, chart, draw "
                "every tab); the figures in after %.0f ms; memory at its peak %.0f MB over the "
                "%.0f MB before\n",
                count, guiMs, figuresMs, double(peak - before) / 1024.0, double(before) / 1024.0);

    // What the GUI thread pays for each answer, while the writer stores them.
    constexpr int kRecords = 20000;
    std::vector<double> costs;
    costs.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const history::Answer a = answerAt(now + i, random);
        QElapsedTimer one;
        one.start();
        answers.record(a);
        costs.push_back(double(one.nsecsElapsed()) / 1e3);
    }
    answers.flush();
    std::sort(costs.begin(), costs.end());
    std::printf("storing an answer on the GUI thread: median %.1f us, 99th percentile %.1f us, "
                "max %.1f us (%d answers)\n",
                costs[costs.size() / 2], costs[costs.size() * 99 / 100], costs.back(), kRecords);
    return 0;
}
