// Playing in time, as the window keeps it: each tune's tempo remembered, the choices handed to
// the question flow, and the flow's placings shown on the staff and summed up in the status
// bar.

#include "mainwindow/mainwindow.h"

#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "modepages/modeoptionspage.h"
#include "practice/delaycalibration.h"
#include "practice/inputcontroller.h"
#include "sound/scheduledplayer.h"
#include "storage/inputdelays.h"
#include "widgets/scorewidget.h"

#include <QDebug>
#include <QStatusBar>

#include <cmath>

// Keeps a tempo for each tune or mode, gathers the in-time settings for the question flow, and
// measures how late the input reports a note. Tempos are filed under tempoKey(), which follows the
// current mode and tune, so rememberTempo() must run before either changes and recallTempo()
// after. A measured delay is stored for the input in use and returns to the flow through
// timingChoices(). wireTiming() makes the measurement object, so it must run before
// measureInputDelay().
std::string MainWindow::tempoKey() const
{
    // A tune keeps its own tempo; a random tune and Echo's phrases each keep one.
    if (appSettings.gameMode == GameMode::Melodies)
        return appSettings.gameOptions.melodyTune.empty() ? "Random"
                                                          : appSettings.gameOptions.melodyTune;
    return gameModeName(appSettings.gameMode);
}

// Only tempos that differ from the default are stored. Setting a tune back to the default erases
// its entry, and recallTempo() then finds nothing and gives the default, so the result is the
// same.
void MainWindow::rememberTempo()
{
    const int percent = appSettings.gameOptions.tempoPercent;
    if (percent == GameOptions{}.tempoPercent)
        appSettings.tuneTempos.erase(tempoKey());
    else
        appSettings.tuneTempos[tempoKey()] = percent;
}

// Overwrites the tempo in the options whether or not an entry is found, so a tune without one
// never inherits the tempo of the tune before it.
void MainWindow::recallTempo()
{
    const auto kept = appSettings.tuneTempos.find(tempoKey());
    appSettings.gameOptions.tempoPercent =
        kept != appSettings.tuneTempos.end() ? kept->second : GameOptions{}.tempoPercent;
}

TimingChoices MainWindow::timingChoices() const
{
    const GameOptions& o = appSettings.gameOptions;
    TimingChoices c;
    c.inTime = o.inTime;
    // The stored number is brought into 0 to 2 before the cast, so a setting of 5 becomes 2 and
    // one of -1 becomes 0.
    c.tolerance = static_cast<timing::Tolerance>(std::clamp(o.timingTolerance, 0, 2));
    c.tempoPercent = o.tempoPercent;
    c.metronome = o.metronomeWhilePlaying;
    // An input that was never measured counts as having no delay.
    c.inputDelayMs = inputdelays::get(store, inputDelayKey()).value_or(0.0);
    return c;
}

// The key is made from the kind of input and its device, so changing the input also changes which
// stored delay applies.
std::string MainWindow::inputDelayKey() const
{
    const InstrumentInput input = inputs->currentInput();
    return inputdelays::keyOf(input.midi, input.device);
}

// A second request during a measurement is ignored. Sounds and the open question are cleared
// first, so neither mixes with the measurement; after the start, runLoop() drives it by calling
// its tick.
void MainWindow::measureInputDelay()
{
    if (delayMeasure->isRunning())
        return;
    flow->stopSounds();
    flow->skipQuestion();
    delayMeasure->start();
    updateWaitingPrompt();
}

void MainWindow::wireTiming()
{
    // The measurement reads the flow's clock, so its times are on the same scale as the flow's.
    delayMeasure = new DelayCalibration(
        *sounds, [this] { return flow->clockMs(); }, this);
    connect(pipeline, &ListeningPipeline::noteDecided, delayMeasure,
            [this](const PlayedNote& note) { delayMeasure->onNoteBegan(note); });
    connect(heldKeys, &NoteSource::keyPressed, delayMeasure, &DelayCalibration::onNoteBegan);
    connect(delayMeasure, &DelayCalibration::finished, this, [this](std::optional<double> delay) {
        if (delay) {
            // Stored unrounded, while the message rounds it: 42.6 is kept as 42.6 and shown as 43.
            // It must be stored before timingChoices() is called below, which reads it back from
            // the store.
            inputdelays::set(store, inputDelayKey(), *delay);
            statusBar()->showMessage(
                tr("The input's delay is %1 ms: it is taken off each note played in time")
                    .arg(std::lround(*delay)),
                kStatusMessageMs);
        } else {
            statusBar()->showMessage(
                tr("Too few notes came with the clicks, so the delay is as it was"),
                kStatusMessageMs);
        }
        flow->setTimingChoices(timingChoices());
        flow->skipQuestion(); // what was played with the clicks answers nothing
        updateWaitingPrompt();
    });
    connect(flow, &QuestionFlow::countInStarted, score, &ScoreWidget::clearTimingMarks);
    connect(flow, &QuestionFlow::noteTimed, this,
            [this](std::size_t index, const timing::NoteTiming& t) {
                // The staff takes the placing as a sign: -1 for early, 1 for late and 0 for
                // anything else.
                score->setTimingMark(index, t.placing == timing::Placing::Early  ? -1
                                            : t.placing == timing::Placing::Late ? 1
                                                                                 : 0);
            });
    connect(flow, &QuestionFlow::timingSummarised, this,
            [this](const timing::Summary& summary,
                   const std::vector<std::optional<timing::NoteTiming>>& placings) {
                const QString text = QuestionFlow::timingSummaryText(summary, placings);
                qInfo().noquote() << text;
                statusBar()->showMessage(text, kStatusMessageMs);
            });
}
