#pragma once

// Turns each judged note into a row of the practice history, with what the question flow does
// not know: the instrument in use and the scored session the answer belongs to. It has no
// widgets; the window hands it the instrument and wires it to the flow and the sessions.
// A note heard through the microphone is judged within a few hops of its attack, before its
// intonation can be measured well: its row waits, taking the cents measured over the sustained
// part as they come, until the next answer, kTuningWaitMs, or flush().

#include "practice/questionflow.h"
#include "practice/sessionphase.h"
#include "storage/answerhistory.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class AnswerRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTuningWaitMs = 1500;

    AnswerRecorder(AnswerHistory& history, QObject* parent = nullptr);

    static history::Answer toAnswer(const JudgedNote& judged, const QString& instrument,
                                    std::optional<qint64> session, qint64 nowMs);

    void setInstrument(const QString& id) { instrument = id; }
    // Milliseconds since the epoch; tests may replace it.
    void setClock(std::function<qint64()> clock) { now = std::move(clock); }

public slots:
    void onNoteAnswered(const JudgedNote& judged);
    // The cents of the note answered last, over more of it (QuestionFlow::answeredNoteTuned).
    void onAnsweredNoteTuned(long midi, double cents);
    void onSessionPhase(SessionPhase phase);
    // Stores the answer still waiting for its intonation, as it stands.
    void flush();

private:
    AnswerHistory& answers;
    std::optional<history::Answer> waiting;
    QTimer waitTimer;
    QString instrument;
    std::optional<qint64> session; // when the running session started
    std::function<qint64()> now;
};
