/*
 * Takes a scored session from Start through its countdown to its end, and puts its state into
 * words. The Session itself is created on the last countdown tick; from then on questions, answers
 * and ticks reach it with the time since that moment, until finishIfOver removes it and passes on
 * a copy. The noise check does not end by itself here: startCountdown has to be called from
 * outside. While Idle, questions and answers go to a separate endless count instead, and during
 * the noise check and countdown they are dropped.
 */
#include "practice/sessioncontroller.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <memory>

SessionController::SessionController(QObject* parent) : QObject(parent)
{
    // The lambda shares ownership of the timer, so it lives as long as the clock function does,
    // and copies of that function read the same start.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    now = [clock] { return clock->elapsed(); };
    countdownTimer = new QTimer(this);
    countdownTimer->setInterval(kCountdownTickMs);
    connect(countdownTimer, &QTimer::timeout, this, &SessionController::onCountdownTick);
}

void SessionController::setClock(std::function<std::int64_t()> clock)
{
    // startedMs is a reading of this clock, so elapsed times make sense only if the clock is not
    // exchanged during a running session.
    now = std::move(clock);
}

void SessionController::setPhase(SessionPhase phase)
{
    if (phase == current)
        return;
    // Stored before the signal, so a slot that asks for phase() already gets the new one. Setting
    // the same phase again is silent.
    current = phase;
    emit phaseChanged(current);
}

void SessionController::start(SessionType sessionType, const SessionOptions& sessionOptions,
                              bool keysInput)
{
    type = sessionType;
    // Kept until the countdown ends, when the Session is built from them.
    options = sessionOptions;
    running.reset();
    if (keysInput) {
        startCountdown();
        return;
    }
    setPhase(SessionPhase::NoiseCheck);
    emit statusChanged();
}

void SessionController::startCountdown()
{
    // Set before the phase signal, so a status line drawn in response already reads 3.
    count = kCountdownFrom;
    setPhase(SessionPhase::Countdown);
    countdownTimer->start();
    emit statusChanged();
}

void SessionController::stop()
{
    if (current == SessionPhase::Idle)
        return;
    countdownTimer->stop();
    // Dropped without the finished signal, so listeners get no result for a session stopped early.
    running.reset();
    setPhase(SessionPhase::Idle);
    emit statusChanged();
}

void SessionController::onCountdownTick()
{
    // Shows 3, 2, 1; questions start on the third tick.
    if (count-- <= 1) {
        // The test reads the count before lowering it: the ticks see 3, 2 and 1, and the third
        // arrives here.
        countdownTimer->stop();
        running.emplace(type, options);
        // The session and its start time are both in place before Running is announced, because a
        // slot may ask the first question at once.
        startedMs = now();
        setPhase(SessionPhase::Running);
    }
    emit statusChanged();
}

void SessionController::questionAsked()
{
    // A session is given time since its start, the endless count the plain clock reading.
    if (running)
        running->questionAsked(now() - startedMs);
    else if (current == SessionPhase::Idle)
        endless.questionAsked(now());
}

void SessionController::answered(AnswerResult result, bool alreadyCounted)
{
    if (!running) {
        if (current == SessionPhase::Idle) {
            endless.answered(result, now(), alreadyCounted);
            emit statusChanged();
        }
        return;
    }
    running->answered(result, now() - startedMs, alreadyCounted);
    // Checked before the status signal, so after the last answer the status line is no longer
    // drawn from the ended session.
    finishIfOver();
    emit statusChanged();
}

void SessionController::tick()
{
    if (!running)
        return;
    // Time alone can end a session, so the check for its end follows here as well as after an
    // answer.
    running->tick(now() - startedMs);
    finishIfOver();
    emit statusChanged();
}

void SessionController::finishIfOver()
{
    if (!running || !running->isFinished())
        return;
    // A copy, because the member is emptied before the signals go out. A slot on finished thus
    // finds the controller Idle and can start another session without disturbing this result.
    const Session over = *running;
    running.reset();
    setPhase(SessionPhase::Idle);
    emit finished(over);
}

QString SessionController::statusText(SessionType chosen, std::optional<int> best) const
{
    const QLocale locale;
    switch (current) {
    case SessionPhase::NoiseCheck:
        return tr("Quiet please...");
    case SessionPhase::Countdown:
        return tr("Get ready... %1").arg(count);
    case SessionPhase::Running:
        if (!running)
            return {};
        if (type == SessionType::SuddenDeath) {
            QString text = tr("Streak: %1").arg(running->score());
            // The time is added only when the session reports a limit; 12340 ms left reads as 12.3
            // s.
            if (const auto left = running->timeLeftMs(now() - startedMs))
                text += tr("   %1 s").arg(locale.toString(double(*left) / 1000.0, 'f', 1));
            return text;
        }
        // The question being asked is one more than those answered. The cap keeps a set of 10 at
        // question 10 once all ten are answered, and not 11.
        return tr("Question %1 of %2   Score: %3")
            .arg(std::min(options.setSize, running->questionsAnswered() + 1))
            .arg(options.setSize)
            .arg(locale.toString(running->score()));
    case SessionPhase::Idle:
        break;
    }
    if (chosen == SessionType::Endless) {
        if (endless.questionsAnswered() == 0)
            return {};
        return tr("Right first time: %1 of %2   Streak: %3")
            .arg(endless.correctFirstTime())
            .arg(endless.questionsAnswered())
            .arg(endless.streak());
    }
    // No stored best leaves the line blank, while a stored best of 0 is still shown.
    if (!best)
        return {};
    return chosen == SessionType::SuddenDeath ? tr("Best streak: %1").arg(*best)
                                              : tr("Best: %1").arg(locale.toString(*best));
}

SessionSummary SessionController::summary(const Session& s, bool newBest,
                                          std::optional<int> previousBest)
{
    const QLocale locale;
    const bool suddenDeath = s.type() == SessionType::SuddenDeath;
    SessionSummary out;
    out.title = suddenDeath ? tr("Sudden Death") : tr("Set Complete");
    out.text = suddenDeath ? tr("Streak: %1").arg(s.score())
                           : tr("Score: %1").arg(locale.toString(s.score()));
    // Four cases: a first best, a best that beats an earlier one, an earlier best that stands, and
    // neither, which adds nothing. The earlier value is read only where it is known to exist.
    if (newBest && !previousBest)
        out.text += tr("\n\nNew high score!");
    else if (newBest)
        out.text += tr("\n\nNew high score! (was %1)").arg(locale.toString(*previousBest));
    else if (previousBest)
        out.text += tr("\n\nHigh score: %1").arg(locale.toString(*previousBest));
    if (suddenDeath) {
        out.details << (s.timedOut() ? tr("Ended by running out of time")
                                     : tr("Ended by a wrong note"));
    } else {
        out.details << tr("Right first time: %1 of %2")
                           .arg(s.correctFirstTime())
                           .arg(s.questionsAnswered());
        out.details << tr("Wrong notes: %1").arg(s.wrongNotes());
    }
    // The line is left out when the session has no average to give.
    if (const auto average = s.averageNoteMs())
        out.details << tr("Average time per note: %1 s")
                           .arg(locale.toString(double(*average) / 1000.0, 'f', 1));
    return out;
}

void SessionController::restartEndlessCount()
{
    endless = Session();
    emit statusChanged();
}
