// Stores answers in a practice history until it is killed, for the tests that kill it while it
// stores. Arguments: the database file, and the number of the first answer. After each flush it
// prints how many answers it has stored ("stored N"), so the killer knows what must survive.
// Answer n is n milliseconds into a fixed day and takes n milliseconds, so the survivors can be
// checked to be whole and in order.

#include "storage/answerhistory.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const qint64 first = QByteArray(argv[2]).toLongLong();
    QCoreApplication app(argc, argv);
    AnswerHistory answers(QString::fromLocal8Bit(argv[1]));
    for (qint64 n = first;; ++n) {
        history::Answer a;
        a.time = 1'700'000'000'000 + n;
        a.instrument = QStringLiteral("0");
        a.asked = {60, 64, 67};
        a.played = static_cast<int>(n % 128);
        a.responseMs = n;
        answers.record(a);
        if (n % 25 == 24) {
            answers.flush();
            std::printf("stored %lld\n", static_cast<long long>(n + 1 - first));
            std::fflush(stdout);
        }
    }
}
