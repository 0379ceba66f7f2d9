// Stores answers in a practice history until it is killed, for the tests that kill it while it
// stores. Arguments: the database file, and the number of the first answer. After each flush it
// prints how many answers it has stored ("stored N"), so the killer knows what must survive.
// Answer n is n milliseconds into a fixed day and takes n milliseconds, so the survivors can be
// checked to be whole and in order.
//
// With "--nearly-full" as a third argument it stores 2000 answers on a disk with room for only a
// little more than the file holds, prints each problem the history reports ("problem: ...") and
// "done" when it has got through them all. With "--full-then-freed" the disk has no room at
// all when the history is opened; 50 answers are recorded, "freed" is printed as room comes
// back, 50 more are recorded, and "done" follows once they are flushed.

#include "storage/answerhistory.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const qint64 first = QByteArray(argv[2]).toLongLong();
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const bool nearlyFull = argc > 3 && std::strcmp(argv[3], "--nearly-full") == 0;
    const bool fullThenFreed = argc > 3 && std::strcmp(argv[3], "--full-then-freed") == 0;
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    if (fullThenFreed) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = unlimited;
        none.rlim_cur = 0; // no file may grow at all
        setrlimit(RLIMIT_FSIZE, &none);
    }
    if (nearlyFull) {
        // Files may grow only a little past the history: a write beyond is cut short.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(file).size() + 64 * 1024);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    AnswerHistory answers(file);
    QObject::connect(&answers, &AnswerHistory::problem, [](const QString& message) {
        std::printf("problem: %s\n", message.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    const auto deliverProblems = [&] {
        answers.flush();
        QCoreApplication::processEvents();
        std::fflush(stdout);
    };
    for (qint64 n = first;; ++n) {
        if (fullThenFreed && n == first + 50) {
            deliverProblems();
            setrlimit(RLIMIT_FSIZE, &unlimited);
            std::printf("freed\n");
        }
        if (fullThenFreed && n == first + 100) {
            deliverProblems();
            std::printf("done\n");
            return 0;
        }
        if (nearlyFull && n == first + 2000) {
            answers.flush();
            QCoreApplication::processEvents();
            std::printf("done\n");
            return 0;
        }
        history::Answer a;
        a.time = 1'700'000'000'000 + n;
        a.instrument = QStringLiteral("0");
        a.asked = {60, 64, 67};
        a.played = static_cast<int>(n % 128);
        a.responseMs = n;
        answers.record(a);
        if (n % 25 == 24 && !fullThenFreed) {
            answers.flush();
            QCoreApplication::processEvents(); // delivers the history's reports
            std::printf("stored %lld\n", static_cast<long long>(n + 1 - first));
            std::fflush(stdout);
        }
    }
}
