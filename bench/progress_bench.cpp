// Times the progress window on a history of 100,000 answers (a year of daily practice), and what
// storing one answer costs the GUI thread. Prints its figures; not a test.
//
//   progress_bench [ANSWERS]

#include "dialogs/progressdialog.h"
#include "games/gamemode.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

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
    // Text that is not a number counts as 0 and is raised to 1, which also keeps the division by
    // count below defined.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // Declared before both histories, so the folder is removed only after they have been
    // destroyed.
    QTemporaryDir dir;
    std::mt19937 random(1);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        AnswerHistory fixture(dir.filePath(QStringLiteral("history.sqlite")));
        // Spreads the answers evenly over 365 days, oldest first. For 100,000 answers the step is
        // 31,536,000,000 / 100,000 = 315,360 ms, a little over five minutes.
        for (int i = 0; i < count; ++i)
            fixture.record(
                answerAt(now - 365 * kDayMs + qint64(i) * (365 * kDayMs / count), random));
        fixture.flush();
    }

    AnswerHistory answers(dir.filePath(QStringLiteral("history.sqlite")));
    answers.read({std::nullopt, std::nullopt, now, 1}); // the reader's connection, opened once
    QElapsedTimer timer;
    timer.start();
    ProgressDialog dialog(answers, {{0, QStringLiteral("Guitar")}},
                          static_cast<int>(GameMode::RandomNotes), 0);
    auto* period = dialog.findChild<QComboBox*>(QStringLiteral("cboPeriod"));
    period->setCurrentIndex(2); // all time: every answer
    dialog.resize(820, 620);
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabsProgress"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        // No event loop runs here, so each tab is made current and grabbed, which renders it at
        // once within the timed stretch.
        tabs->setCurrentIndex(tab);
        dialog.grab();
    }
    const double drawMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("progress window, %d answers: read, charted and drawn (every tab) in %.0f ms\n",
                count, drawMs);

    // What the GUI thread pays for each answer, while the writer stores them.
    constexpr int kRecords = 20000;
    std::vector<double> costs;
    costs.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // The answer is made before its clock starts, so only record() is timed. Its times go on
        // from now, one millisecond apart.
        const history::Answer a = answerAt(now + i, random);
        QElapsedTimer one;
        one.start();
        answers.record(a);
        costs.push_back(double(one.nsecsElapsed()) / 1e3);
    }
    // Flushed after the loop, so this wait is in none of the costs.
    answers.flush();
    // Once sorted, the costs can be read by rank: of 20,000, index 10,000 is the median and 19,800
    // the 99th percentile.
    std::sort(costs.begin(), costs.end());
    std::printf("storing an answer on the GUI thread: median %.1f us, 99th percentile %.1f us, "
                "max %.1f us (%d answers)\n",
                costs[costs.size() / 2], costs[costs.size() * 99 / 100], costs.back(), kRecords);
    return 0;
}
