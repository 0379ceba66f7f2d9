#pragma once

// Turns each judged note into a row of the practice history, with what the question flow does
// not know: the instrument in use and the scored session the answer belongs to. It has no
// widgets; the window hands it the instrument and wires it to the flow and the sessions.

#include "mainwindow/questionflow.h"
#include "mainwindow/sessionphase.h"
#include "storage/answerhistory.h"

#include <QObject>

#include <functional>
#include <optional>

class AnswerRecorder : public QObject
{
    Q_OBJECT

public:
    AnswerRecorder(AnswerHistory& history, QObject* parent = nullptr);

    static history::Answer toAnswer(const JudgedNote& judged, const QString& instrument,
                                    std::optional<qint64> session, qint64 nowMs);

    void setInstrument(const QString& id) { instrument = id; }
    // Milliseconds since the epoch; tests may replace it.
    void setClock(std::function<qint64()> clock) { now = std::move(clock); }

public slots:
    void onNoteAnswered(const JudgedNote& judged);
    void onSessionPhase(SessionPhase phase);

private:
    AnswerHistory& answers;
    QString instrument;
    std::optional<qint64> session; // when the running session started
    std::function<qint64()> now;
};
