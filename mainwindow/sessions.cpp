// The window's side of scored sessions: the Start/Stop button, the status line, the summary
// with the high score. The session itself is the SessionController's.

#include "mainwindow/mainwindow.h"

#include "widgets/pagestack.h"

#include "dialogs/messagebox.h"
#include "games/session.h"
#include "games/levelledgame.h"
#include "games/modeuse.h"
#include "practice/answerrecorder.h"
#include "practice/sessioncontroller.h"
#include "mainwindow/themecolours.h"
#include "storage/appsettings.h"
#include "storage/highscores.h"
#include "storage/instruments.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStatusBar>

// Questions and judged answers go from the flow to the session controller, whose signals come back
// as the status line, the controls and the summary. Call it once: Qt runs a repeated connection
// twice, so each answer would reach the session twice.
void MainWindow::wireSessions()
{
    connect(flow, &QuestionFlow::questionAnswerable, sessions, &SessionController::questionAsked);
    connect(flow, &QuestionFlow::answerJudged, sessions, &SessionController::answered);
    connect(sessions, &SessionController::statusChanged, this, &MainWindow::updateSessionStatus);
    connect(sessions, &SessionController::phaseChanged, this, [this] {
        updateWaitingPrompt();
        updateSessionControls();
    });
    connect(sessions, &SessionController::finished, this, &MainWindow::finishSession);
    // The step-by-step level in the status line follows every question.
    connect(flow, &QuestionFlow::questionPosed, this, &MainWindow::updateSessionStatus);
    connect(flow, &QuestionFlow::noteJudged, this, &MainWindow::updateSessionStatus);
}

void MainWindow::wireHistory()
{
    connect(sessions, &SessionController::phaseChanged, recorder, &AnswerRecorder::onSessionPhase);
    connect(flow, &QuestionFlow::noteAnswered, this, [this](const JudgedNote& judged) {
        // The recorder gets the instrument id just before each note, so a note answered after a
        // change of instrument is filed under the new one without a signal for the change.
        recorder->setInstrument(QString::number(appSettings.instrumentId));
        recorder->onNoteAnswered(judged);
    });
    connect(flow, &QuestionFlow::answeredNoteTuned, recorder, &AnswerRecorder::onAnsweredNoteTuned);
    connect(answers, &AnswerHistory::problem, this,
            [this](const QString& text) { statusBar()->showMessage(text, kStatusMessageMs); });
}

// Hands the game the earlier answers for this mode and instrument, so it has to run again after
// either changes. A mode that weakspots doesn't apply to returns before the history is read.
void MainWindow::loadPastAnswers()
{
    const GameMode mode = flow->mode();
    if (!weakspots::applies(mode))
        return;
    const auto past =
        answers->read({static_cast<int>(mode), QString::number(appSettings.instrumentId), 0,
                       weakspots::kRemembered});
    // An asked value that itemOf can't map to an item in this mode is dropped, so this list may be
    // shorter than the answers read, or empty. An empty list is still handed over.
    std::vector<weakspots::Record> records;
    for (const history::Answer& a : past)
        if (const auto item = weakspots::itemOf(mode, a.asked))
            records.push_back({*item, a.right, a.responseMs});
    flow->game().setPastAnswers(records);
}

// One button does both jobs, chosen by phase: any phase but Idle stops the session, and Idle
// starts one. With no session running and an endless session type, only the two refreshes at the
// end happen.
void MainWindow::onStartSessionClicked()
{
    if (sessions->phase() != SessionPhase::Idle) {
        sessions->stop();
        flow->skipQuestion();
    } else if (appSettings.sessionType != SessionType::Endless) {
        // The question on show is skipped before the session starts, so that one posed outside the
        // session isn't carried into it.
        flow->skipQuestion();
        sessions->start(appSettings.sessionType, appSettings.sessionOptions,
                        appSettings.useMidiInput);
    }
    updateSessionControls();
    updateSessionStatus();
}

// Built from the settings as they are at the call. finishSession files a score under it after the
// run, so the settings that make up the key have to be the same then as at the start.
HighScoreKey MainWindow::currentHighScoreKey() const
{
    return highscores::keyOf(appSettings);
}

void MainWindow::finishSession(const Session& over)
{
    flow->skipQuestion();
    updateSessionControls();
    // The score is recorded before the summary is made, because the summary needs both results of
    // record(). The status line, when it reads the stored best afterwards, then finds this score
    // taken into account.
    const auto [newBest, previous] = highscores::record(store, currentHighScoreKey(), over.score());
    const SessionSummary summary = SessionController::summary(over, newBest, previous);
    updateSessionStatus(); // the line behind the summary agrees with it
    {
        // The block ends this scope before the last refresh of the status line.
        const DialogScope scope(*this);
        showMessageBox(this, summary.title, summary.text, summary.details.join(QLatin1Char('\n')),
                       kButtonsOk, QMessageBox::Ok);
    }
    updateSessionStatus();
}

void MainWindow::populateSessionCombo()
{
    // A mode with a goal of its own (Step by step's levels) is always endless.
    const bool steps = !gameModeUse(appSettings.gameMode).scoredSessions;
    // The setting itself is overwritten, not just the display, so the session type chosen before
    // isn't kept for the next mode.
    if (steps)
        appSettings.sessionType = SessionType::Endless;
    // Without the blocker, setCurrentIndex below would signal a change as if the player had chosen
    // another session type.
    const QSignalBlocker blocker(cboSession);
    auto* model = qobject_cast<QStandardItemModel*>(cboSession->model());
    // Row 0 stays enabled in every mode. If the combo had another kind of model the cast would
    // give null, and the loop would do nothing.
    for (int i = 1; model && i < model->rowCount(); ++i) {
        QStandardItem* item = model->item(i);
        item->setEnabled(!steps);
        item->setToolTip(steps ? tr("Step by step has its own goal, its levels, so it's endless")
                               : QString());
    }
    // The enum's value serves as both the row in the combo and the page in the stack, so the order
    // of all three has to match.
    cboSession->setCurrentIndex(static_cast<int>(appSettings.sessionType));
    stackSessionOptions->setCurrentIndex(static_cast<int>(appSettings.sessionType));
    updateSessionControls();
    updateSessionStatus();
}

void MainWindow::installStepProgress()
{
    // levels() is null for a game without levels, which needs no progress. The callbacks below
    // capture the window, so they must not be called once it is gone.
    LevelledGame* steps = flow->game().levels();
    if (!steps)
        return;
    // Progress is kept for the instrument in use when the scope is asked.
    steps->setProgress({[this](const QuestionScope& s) {
                            return levelprogress::levelsPassed(
                                store, levelprogress::keyOf(appSettings.instrumentId, s));
                        },
                        [this](const QuestionScope& s, int levels) {
                            levelprogress::setLevelsPassed(
                                store, levelprogress::keyOf(appSettings.instrumentId, s), levels);
                        }});
}

void MainWindow::onStepRestartClicked()
{
    // Declared outside the block so that the dialog's scope has ended before any progress is
    // touched.
    int answer = 0;
    {
        const DialogScope scope(*this);
        answer = showMessageBox(this, tr("Restart"), tr("Start again from the first level?"),
                                tr("Your progress in this key, scale and box will be lost."),
                                kButtonsOkCancel, QMessageBox::Ok);
    }
    if (answer != QMessageBox::Ok)
        return;
    // The stored count is zeroed before restart(), so that a read through the callbacks from
    // installStepProgress finds 0 and not the old progress.
    levelprogress::setLevelsPassed(
        store, levelprogress::keyOf(appSettings.instrumentId, currentQuestionScope()), 0);
    if (LevelledGame* steps = flow->game().levels())
        steps->restart();
    flow->skipQuestion();
    updateSessionStatus();
}

void MainWindow::updateSessionStatus()
{
    const LevelledGame* steps = flow->game().levels();
    // The level line needs a game with levels, no session running, a question posed and a count of
    // levels passed that isn't negative. If one of these fails, or the level has no notes, the
    // session's own text is shown instead.
    if (steps && sessions->phase() == SessionPhase::Idle && flow->game().question() &&
        steps->levelsPassed() >= 0) {
        const auto notes = steps->levelNotes();
        if (!notes.empty()) {
            auto name = [&](std::int64_t midi) { return flow->noteName(static_cast<long>(midi)); };
            // Only the first and last notes are named, so the range reads rightly as long as
            // levelNotes() is in order of pitch: E, F, G gives "E to G".
            const QString range = tr("%1 to %2").arg(name(notes.front()), name(notes.back()));
            lblGameStatus->setText(steps->isWon()
                                       ? tr("All %1 notes learnt: %2").arg(notes.size()).arg(range)
                                       : tr("Level %1 of %2: %3")
                                             .arg(steps->level())
                                             .arg(steps->levelCount())
                                             .arg(range));
            return;
        }
    }
    // The stored best is shown only between sessions: no store reads on the run loop's ticks.
    const bool showsBest =
        appSettings.sessionType != SessionType::Endless && sessions->phase() == SessionPhase::Idle;
    lblGameStatus->setText(sessions->statusText(
        appSettings.sessionType,
        showsBest ? highscores::best(store, currentHighScoreKey()) : std::nullopt));
}

// The colours depend on the phase and the theme, so this has to run again when either changes. The
// transparent border keeps 2px free for the focus colour, so the button doesn't change size on
// focus. Top padding of 5px instead of 4px nudges the label down while pressed.
void MainWindow::updateStartButtonStyle()
{
    const bool idle = sessions->phase() == SessionPhase::Idle;
    const QString colour =
        themeColourName(idle ? ThemeColour::StartIdle : ThemeColour::StartRunning, theme);
    const QString hover =
        themeColourName(idle ? ThemeColour::StartIdleHover : ThemeColour::StartRunningHover, theme);
    cmdStartSession->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; background-color: %1; border: 2px solid transparent; "
            "border-radius: 4px; font-weight: bold; padding: 4px 20px; }"
            "QPushButton:hover { background-color: %2; }"
            "QPushButton:focus { border-color: palette(highlight); }"
            "QPushButton:pressed { background-color: %2; padding-top: 5px; }")
            .arg(colour, hover));
}

void MainWindow::updateSessionControls()
{
    const bool idle = sessions->phase() == SessionPhase::Idle;
    cmdStartSession->setVisible(appSettings.sessionType != SessionType::Endless);
    cmdStartSession->setText(idle ? tr("Start") : tr("Stop"));
    updateStartButtonStyle();
    // While a session runs its settings stand still; the mode's buttons (Replay, Melodies...)
    // still work.
    for (QWidget* control :
         std::initializer_list<QWidget*>{cboGameMode, cboSession, spnSetSize, spnTimePerNote})
        control->setEnabled(idle);
    // The search goes down through every page of the stack, not just the one on show. Spin boxes
    // of both kinds pass the QAbstractSpinBox cast; a push button matches none of the four casts
    // and is left as it is.
    for (QWidget* control : stackGameModeOptions->findChildren<QWidget*>()) {
        const bool option =
            qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
            qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
        if (option)
            control->setEnabled(idle);
    }
    updateMenuActions();
}
