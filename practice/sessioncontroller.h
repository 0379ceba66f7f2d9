#pragma once

// A scored session from Start to its summary: the noise check (audio input only), the
// three-second countdown, the running session fed with the question flow's questions and
// verdicts, the status line, and what the summary says. No widgets: the window shows its texts
// and asks its questions. Time comes from a clock that tests may replace.

#include "games/session.h"
#include "practice/sessionphase.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

// What the end of a session says: a title, the score line, and one detail per line.
struct SessionSummary
{
    QString title;
    QString text;
    QStringList details;
};

class SessionController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCountdownFrom = 3;
    static constexpr int kCountdownTickMs = 1000;

    explicit SessionController(QObject* parent = nullptr);

    void setClock(std::function<std::int64_t()> clock);

    SessionPhase phase() const { return current; }
    bool isRunning() const { return current == SessionPhase::Running; }
    const std::optional<Session>& session() const { return running; }
    int countdown() const { return count; }

    // The Start button: keys need no noise check; a microphone waits for quiet first.
    void start(SessionType type, const SessionOptions& options, bool keysInput);
    // The noise check passed (or the player chose to go on): count down.
    void startCountdown();
    // Back to Idle without a summary or a score.
    void stop();
    void onCountdownTick();

    // From the question flow.
    void questionAsked();
    void answered(AnswerResult result, bool alreadyCounted);
    // The run loop's tick; a finished session emits `finished`.
    void tick();

    // Between sessions, endless play is counted: questions right first time of those answered,
    // and the streak. Another mode or its options start the count again.
    void restartEndlessCount();
    // The status line. While Idle it speaks of the session `chosen`, with `best` its stored best,
    // or, for endless play, of its count.
    QString statusText(SessionType chosen, std::optional<int> best) const;
    static SessionSummary summary(const Session& session, bool newBest,
                                  std::optional<int> previousBest);

signals:
    void phaseChanged(SessionPhase phase);
    void statusChanged();
    // The session is over; the controller is Idle again.
    void finished(const Session& session);

private:
    void setPhase(SessionPhase phase);
    void finishIfOver();

    SessionPhase current = SessionPhase::Idle;
    SessionType type = SessionType::Endless;
    SessionOptions options;
    std::optional<Session> running;
    Session endless; // counted between sessions
    int count = 0;
    std::int64_t startedMs = 0;
    std::function<std::int64_t()> now;
    QTimer* countdownTimer = nullptr;
};
