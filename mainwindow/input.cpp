// The window's side of listening: what it shows of the input in use (the InputController
// chooses it), the noise measurement's messages, and the run loop that gates the question flow.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "listening/virtualkeyboard.h"
#include "practice/delaycalibration.h"
#include "practice/inputcontroller.h"
#include "practice/loopgate.h"
#include "practice/sessioncontroller.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "platform/screensaverinhibitor.h"
#include "sound/scheduledplayer.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"
#include "widgets/vumeter.h"
#include "mainwindow/setupinuse.h"

#include <QAction>
#include <QDebug>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

// Wires the note sources to the question flow, the level meter and the window, and lets one
// snapshot of state decide what a pass of the run loop does. A played note reaches the flow first
// and then, if it still needs judging, goes straight into runLoop(). loopState() takes the
// snapshot for both runLoop() and updateWaitingPrompt(), so the step taken and the reason shown
// for waiting rest on the same facts. The remaining methods keep the display and the range of
// notes listened for in step with the input and the instrument. The flow, meter and sources must
// exist before they are wired.
void MainWindow::wireListening()
{
    // The microphone is not listened to while it would hear the program, unless headphones
    // keep the program's sounds from it.
    pipeline->setSoundingCheck(
        [this] { return !appSettings.useHeadphones && sounds->isAudible(); });
    // Both sources get the same connections, so the flow need not know which of them a note came
    // from.
    for (NoteSource* source : std::initializer_list<NoteSource*>{pipeline, heldKeys}) {
        connect(source, &NoteSource::onset, flow, &QuestionFlow::onOnset);
        connect(source, &NoteSource::keyPressed, flow, &QuestionFlow::onKeyPressed);
        connect(source, &NoteSource::notePlayed, flow, &QuestionFlow::onNoteDetected);
        // A note is judged the moment it comes, not at the run loop's next step.
        connect(source, &NoteSource::notePlayed, this, [this] {
            // Qt calls slots in the order they were connected, so the flow has already taken the
            // note when this asks. Connected before onNoteDetected, it would ask about the state
            // before the note.
            if (flow->hasUnjudgedNote())
                runLoop();
        });
        connect(source, &NoteSource::silence, this, &MainWindow::clearNoteDisplay);
    }
    connect(pipeline, &ListeningPipeline::frameHeard, flow, &QuestionFlow::onFrameHeard);
    // A span only views the samples and does not own them, so a receiver of the forwarded signal
    // that needs them later must copy them.
    connect(pipeline, &ListeningPipeline::inputSamples, this,
            [this](std::span<const float> samples, bool dimmed) {
                // The dimming is set first, so the meter has the state that belongs to these
                // samples when they arrive.
                vuMeter->setDimmed(dimmed);
                vuMeter->setSamples(samples);
                emit inputSamples(samples);
            });
    connect(pipeline, &ListeningPipeline::noiseFloorChanged, vuMeter, &VuMeter::setFloor);
    connect(pipeline, &ListeningPipeline::noiseFloorChanged, this, &MainWindow::noiseFloorChanged);
    connect(pipeline, &ListeningPipeline::calibrationStarted, this, [this] {
        setListeningText(tr("  Calibrating %1...").arg(inputs->audioDeviceDescription()));
        updateWaitingPrompt();
    });
    connect(pipeline, &ListeningPipeline::calibrationFinished, this,
            &MainWindow::onCalibrationFinished);
}

void MainWindow::wireInputs()
{
    connect(inputs, &InputController::listeningTextChanged, this, &MainWindow::setListeningText);
    connect(inputs, &InputController::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, kStatusMessageMs); });
    // A MIDI input has no sound level to show, so the meter goes and the last tuning reading is
    // wiped. For a microphone the meter is reset before it is shown, so it does not appear with
    // levels from earlier listening.
    connect(inputs, &InputController::inputChanged, this, [this](bool midi) {
        if (midi) {
            vuMeter->hide();
            lblTuningFeedback->clear();
            updateWaitingPrompt();
        } else {
            vuMeter->reset();
            vuMeter->show();
        }
    });
    connect(inputs, &InputController::levelReset, vuMeter, &VuMeter::reset);
}

void MainWindow::startListening()
{
    // A player may not touch the computer for a long time while playing.
    screenSaver->inhibit(tr("Listening for audio/MIDI input"));
    // A stored input that cannot be connected is reported by name, but the pipeline is started all
    // the same.
    if (!inputs->connectStoredInput())
        reportMissingMidiDevice(appSettings.midiDeviceName);
    pipeline->start();
    updateMenuActions();
}

void MainWindow::startCalibration()
{
    pipeline->startCalibration();
}

bool MainWindow::isCalibrating() const
{
    return pipeline->isCalibrating();
}

// With MIDI active the listening text is left alone, as it would otherwise name the audio device.
// A session that was waiting in its noise check is moved on before the prompt is updated, so the
// prompt reflects the phase the session is in afterwards.
void MainWindow::onCalibrationFinished()
{
    if (!pipeline->isMidiActive())
        setListeningText(tr("  Listening to %1").arg(inputs->audioDeviceDescription()));
    if (sessions->phase() == SessionPhase::NoiseCheck)
        finishNoiseCheck();
    updateWaitingPrompt();
}

// Reads everything afresh on each call and changes nothing, so a caller must call it again after
// altering any of these states, as updateWaitingPrompt() does.
LoopState MainWindow::loopState() const
{
    LoopState state;
    state.calibrating = pipeline->isCalibrating();
    state.measuringNoise = pipeline->isMeasuringNoise();
    state.dialogOpen = dialogActive;
    state.inactive = appInactive;
    // The measurement object is made in wireTiming(). Until then the pointer test makes this false
    // instead of reading through null.
    state.measuringDelay = delayMeasure && delayMeasure->isRunning();
    state.noiseCheck = sessions->phase() == SessionPhase::NoiseCheck;
    // Both must hold: silence from the player is not enough while one of the program's own sounds
    // is still playing.
    state.quiet = flow->isSilent() && !sounds->isPlaying();
    state.askingQuestions = isAskingQuestions();
    state.sessionRunning = sessions->isRunning();
    return state;
}

void MainWindow::updateWaitingPrompt()
{
    flow->setWaiting(waitingReason(loopState()));
}

void MainWindow::clearNoteDisplay()
{
    flow->clearNoteDisplay();
}

// Takes one step and returns, without blocking. It runs both at the loop's own pace and directly
// from a played note, so a step must not count on a fixed time since the last one. Only the two
// ticking steps can reach the flow's tick at the end.
void MainWindow::runLoop()
{
    switch (nextLoopStep(loopState())) {
    case LoopStep::HideQuestion:
        score->clearQuestionNote();
        return;
    case LoopStep::Wait:
        return;
    case LoopStep::MeasureDelay:
        delayMeasure->tick();
        return;
    case LoopStep::MeasureNoise:
        // Starting the measurement is all this step does; its end arrives later through
        // onCalibrationFinished().
        startCalibration();
        return;
    case LoopStep::TickSession:
        sessions->tick(); // a finished session ends here, with its summary
        // The tick may have ended the session. Going on would let the flow act on questions for a
        // session that is over.
        if (!sessions->isRunning())
            return;
        break;
    case LoopStep::TickQuestionFlow:
        break;
    }
    flow->tick();
}

const SoundOutput& MainWindow::soundOutput() const
{
    return *sounds;
}

// An endless session counts as asking at all times, without Start being pressed; the other kinds
// ask only while a session runs.
bool MainWindow::isAskingQuestions() const
{
    return appSettings.sessionType == SessionType::Endless || sessions->isRunning();
}

// --- Input selection ------------------------------------------------------------------------

void MainWindow::reportMissingMidiDevice(const std::string& device)
{
    showMessageBox(
        this, tr("MIDI Connection"), tr("Could not find MIDI device"),
        QStringLiteral("MIDI device \"%1\" not found").arg(QString::fromStdString(device)),
        kButtonsOk, QMessageBox::Ok);
}

void MainWindow::setDetectableRange(int lowest, int highest)
{
    pipeline->setLowestNote(lowest);
    pipeline->setHighestNote(highest);
}

DeviceLists MainWindow::deviceLists() const
{
    return inputs->deviceLists();
}

bool MainWindow::isMidiInUse() const
{
    return inputs->isMidiInUse();
}

void MainWindow::buildComputerKeyboard()
{
    VirtualKeyboard& keyboard = appVirtualKeyboard();
    // The window is handed this as its parent, and the connections below use it or the action as
    // their context, so they end when that object is destroyed.
    keyboardWindow = new VirtualKeyboardWindow(keyboard, store, this, onWayland);
    connect(actionComputerKeyboard, &QAction::toggled, keyboardWindow, [this](bool shown) {
        if (shown) {
            keyboardWindow->show();
            keyboardWindow->raise();
        } else {
            keyboardWindow->hide();
        }
    });
    connect(keyboardWindow, &VirtualKeyboardWindow::visibilityChanged, actionComputerKeyboard,
            [this](bool shown) {
                // The window has already been shown or hidden here. Without the blocker, ticking
                // the action would emit toggled and run the handler above, showing and raising the
                // window a second time.
                const QSignalBlocker quiet(actionComputerKeyboard);
                actionComputerKeyboard->setChecked(shown);
            });
    // Offered while the computer keyboard is the input, from whichever command connected it.
    connect(&keyboard, &VirtualKeyboard::openChanged, actionComputerKeyboard, &QAction::setEnabled);
    // The keys shown follow the question, so its notes can be played.
    connect(flow, &QuestionFlow::questionPosed, keyboardWindow,
            [this, &keyboard](const Question& q) {
                // A hidden keyboard is not refitted, so one opened in the middle of a question is
                // first fitted at the next question posed.
                if (!keyboardWindow->isVisible())
                    return;
                std::vector<int> notes;
                for (const auto& note : q.notes)
                    notes.push_back(static_cast<int>(note.midi));
                // All of the question's notes go in one call, so a chord of 60, 64 and 67 is
                // fitted as a whole and not note by note.
                keyboard.fitNotes(notes);
            });
}

void MainWindow::resetDetectionRange()
{
    // From a semitone below the instrument's lowest open string to its highest note.
    const auto [lowest, highest] = Instruments::range(currentInstrument(instruments, appSettings));
    // An instrument ranging from 40 to 76 is listened to from 39 to 76: the extra semitone is
    // added at the bottom only.
    setDetectableRange(lowest - 1, highest);
}

void MainWindow::setListeningText(const QString& text)
{
    cmdListening->setText(text);
}
