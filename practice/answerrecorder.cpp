/*
 * Judged notes enter through onNoteAnswered(), become rows in toAnswer(), and are either recorded
 * at once or held in `waiting`. A held row can still take better cents, and reaches the history
 * through flush(), called by the single-shot timer, by the next answer or from outside. The
 * session phases set the start time that each row carries as its session.
 */
#include "practice/answerrecorder.h"

#include <QDateTime>

AnswerRecorder::AnswerRecorder(AnswerHistory& history, QObject* parent)
    : QObject(parent), answers(history), now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    waitTimer.setSingleShot(true);
    waitTimer.setInterval(kTuningWaitMs);
    connect(&waitTimer, &QTimer::timeout, this, &AnswerRecorder::flush);
}

history::Answer AnswerRecorder::toAnswer(const JudgedNote& judged, const QString& instrument,
                                         std::optional<qint64> session, qint64 nowMs)
{
    history::Answer a;
    a.time = nowMs;
    a.mode = static_cast<int>(judged.mode);
    a.session = session;
    a.instrument = instrument;
    a.keySignature = judged.scope.keySignature;
    a.scale = static_cast<int>(judged.scope.scale);
    a.asked = judged.asked;
    a.expected = judged.expected;
    a.played = static_cast<int>(judged.played.note.midi);
    a.right = judged.right;
    a.responseMs = judged.responseMs;
    if (!judged.played.isKey())
        a.cents = judged.played.note.cents;
    a.input = static_cast<int>(judged.played.origin);
    // With six strings, position->string 5 is stored as 1 and 0 as 6.
    if (judged.position) {
        // Strings are counted from the highest, as players count them.
        a.stringNumber = judged.strings - judged.position->string;
        a.fret = judged.position->fret;
    }
    if (judged.timing && judged.tolerance) {
        a.timingMs = judged.timing->deviationMs;
        a.toleranceMs = timing::windowMs(*judged.tolerance, judged.tempo);
        a.tempo = judged.tempo;
    }
    return a;
}

void AnswerRecorder::onNoteAnswered(const JudgedNote& judged)
{
    // Stores the earlier row first, so rows keep the order of the answers and `waiting` is free to
    // be filled again.
    flush();
    const history::Answer answer = toAnswer(judged, instrument, session, now());
    if (!judged.played.isKey() && judged.right) {
        waiting = answer;
        waitTimer.start();
        return;
    }
    answers.record(answer);
}

void AnswerRecorder::onAnsweredNoteTuned(long midi, double cents)
{
    if (waiting && waiting->played == midi)
        waiting->cents = cents;
}

void AnswerRecorder::flush()
{
    waitTimer.stop();
    if (waiting)
        answers.record(*waiting);
    waiting.reset();
}

void AnswerRecorder::onSessionPhase(SessionPhase phase)
{
    // A session that returns to Running keeps its first start time, so its answers stay under one
    // session; Idle ends it.
    if (phase == SessionPhase::Running && !session)
        session = now();
    else if (phase == SessionPhase::Idle)
        session.reset();
}
