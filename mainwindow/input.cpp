// The window's side of listening: which input is in use (an audio device or a MIDI port, never
// both), the noise measurement's messages, and the run loop that gates the question flow.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "listening/midiinput.h"
#include "listening/jackwatch.h"
#include "listening/virtualkeyboard.h"
#include "mainwindow/sessioncontroller.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "platform/screensaverinhibitor.h"
#include "sound/scheduledplayer.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"
#include "widgets/vumeter.h"

#include <QAction>
#include <QDebug>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

void MainWindow::wireListening()
{
    pipeline->setSoundingCheck([this] { return sounds->isPlaying(); });
    pipeline->setExpectedNoteCheck([this](long midi) { return flow->isExpected(midi); });
    for (NoteSource* source : std::initializer_list<NoteSource*>{pipeline, heldKeys}) {
        connect(source, &NoteSource::onset, flow, &QuestionFlow::onOnset);
        connect(source, &NoteSource::keyPressed, flow, &QuestionFlow::onKeyPressed);
        connect(source, &NoteSource::notePlayed, flow, &QuestionFlow::onNoteDetected);
        connect(source, &NoteSource::silence, this, &MainWindow::clearNoteDisplay);
    }
    connect(pipeline, &ListeningPipeline::frameHeard, flow, &QuestionFlow::onFrameHeard);
    connect(pipeline, &ListeningPipeline::inputSamples, this,
            [this](std::span<const float> samples, bool dimmed) {
                vuMeter->setDimmed(dimmed);
                vuMeter->setSamples(samples);
                emit inputSamples(samples);
            });
    connect(pipeline, &ListeningPipeline::noiseFloorChanged, vuMeter, &VuMeter::setFloor);
    connect(pipeline, &ListeningPipeline::noiseFloorChanged, this, &MainWindow::noiseFloorChanged);
    connect(pipeline, &ListeningPipeline::calibrationStarted, this, [this] {
        setListeningText(tr("  Calibrating %1...").arg(audioDeviceDescription()));
        updateWaitingPrompt();
    });
    connect(pipeline, &ListeningPipeline::calibrationFinished, this,
            &MainWindow::onCalibrationFinished);
    connect(
        pipeline, &ListeningPipeline::deviceLost, this,
        [this](const QString& lost, const QString& replacement) {
            statusBar()->showMessage(
                replacement.isEmpty()
                    ? tr("The recording device \"%1\" is gone, and there is no other to listen to")
                          .arg(lost)
                    : tr("The recording device \"%1\" is gone: listening to \"%2\" until it is "
                         "back")
                          .arg(lost, replacement),
                kStatusMessageMs);
            vuMeter->reset();
        });
    connect(pipeline, &ListeningPipeline::deviceReturned, this, [this](const QString& name) {
        statusBar()->showMessage(tr("Listening to \"%1\" again").arg(name), kStatusMessageMs);
        vuMeter->reset();
    });
}

void MainWindow::checkMidiDevice()
{
    const bool keyboardInUse = midiInput && pipeline->isMidiActive() && !isComputerKeyboardInUse();
    if (!keyboardInUse && awaitedMidiDevice.empty())
        return;
    // JACK says when its ports change; other systems are asked.
    const bool changed = jackwatch::takeChanges();
    if (keyboardInUse) {
        const QString name = QString::fromStdString(g_appSettings.midiDeviceName);
        if (!midiInput->isDead() && !(changed || midiInput->needsPolling()))
            return;
        if (!midiInput->isDead() && midiInput->portNames().contains(name))
            return;
        qWarning().noquote() << "MIDI device" << name
                             << "is gone; listening to audio until it is back";
        const std::string device = g_appSettings.midiDeviceName;
        midiInput.reset(); // a client of a stopped server is let go without a call into it
        connectAudioDevice(g_appSettings.audioDeviceName);
        awaitedMidiDevice = device;
        statusBar()->showMessage(
            tr("MIDI device \"%1\" is gone, so listening to audio input until it is back")
                .arg(name),
            kStatusMessageMs);
        return;
    }
    jackwatch::watch(); // a stopped server may be back
    MidiInput probe;
    const QString name = QString::fromStdString(awaitedMidiDevice);
    if (!probe.portNames().contains(name))
        return;
    const std::string device = awaitedMidiDevice;
    awaitedMidiDevice.clear();
    if (connectMidiDevice(device, false))
        statusBar()->showMessage(tr("Listening to MIDI device \"%1\" again").arg(name),
                                 kStatusMessageMs);
    else
        awaitedMidiDevice = device;
}

void MainWindow::startListening()
{
    // A player may not touch the computer for a long time while playing.
    screenSaver->inhibit(tr("Listening for audio/MIDI input"));
    if (g_appSettings.useMidiInput)
        connectMidiDevice(g_appSettings.midiDeviceName, true);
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

void MainWindow::onCalibrationFinished()
{
    if (!pipeline->isMidiActive())
        setListeningText(tr("  Listening to %1").arg(audioDeviceDescription()));
    if (sessions->phase() == SessionPhase::NoiseCheck)
        finishNoiseCheck();
    updateWaitingPrompt();
}

void MainWindow::updateWaitingPrompt()
{
    WaitingReason reason = WaitingReason::None;
    if (pipeline->isMeasuringNoise())
        reason = WaitingReason::Calibrating;
    else if (sessions->phase() == SessionPhase::NoiseCheck)
        reason = WaitingReason::WaitingForQuiet;
    else if (appInactive)
        reason = WaitingReason::Inactive;
    flow->setWaiting(reason);
}

void MainWindow::clearNoteDisplay()
{
    pipeline->forgetNote();
    flow->clearNoteDisplay();
}

void MainWindow::runLoop()
{
    if (pipeline->isCalibrating()) {
        score->clearQuestionNote();
        return;
    }
    if (dialogActive || appInactive)
        return;
    if (sessions->phase() == SessionPhase::NoiseCheck) {
        if (flow->isSilent() && !sounds->isPlaying())
            startCalibration();
        return;
    }
    if (!isAskingQuestions())
        return;
    if (sessions->isRunning()) {
        sessions->tick(); // a finished session ends here, with its summary
        if (!sessions->isRunning())
            return;
    }
    flow->tick();
}

bool MainWindow::isAskingQuestions() const
{
    return g_appSettings.sessionType == SessionType::Endless || sessions->isRunning();
}

// --- Input selection ------------------------------------------------------------------------

void MainWindow::connectAudioDevice(std::string_view name)
{
    awaitedMidiDevice.clear();
    if (midiInput)
        midiInput->closePort();
    heldKeys->clear();
    g_appSettings.audioDeviceName = std::string(name);
    pipeline->connectDevice(name);
    adoptLooseAudioMatch();
    vuMeter->reset();
    vuMeter->show();
    qDebug().noquote() << "Listening to " +
                              QString::fromStdString(pipeline->audioSource().getDeviceName());
    g_appSettings.useMidiInput = false;
    startCalibration();
}

bool MainWindow::connectMidiDevice(std::string_view name, bool showErrors)
{
    awaitedMidiDevice.clear();
    midiInput.reset();
    heldKeys->clear();
    midiInput = std::make_unique<MidiInput>();
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const qsizetype index = midiInput->portNames().indexOf(wanted);
    // A port that is listed but will not open counts as missing, so the player is never told
    // that a silent keyboard is listening.
    if (index >= 0 && midiInput->openPort(static_cast<unsigned>(index))) {
        g_appSettings.midiDeviceName = std::string(name);
        g_appSettings.useMidiInput = true;
        qDebug().noquote() << "Listening to " + wanted;
        setListeningText(tr("  Listening to %1").arg(wanted));
        const NoteOrigin origin = wanted == QLatin1String(MidiInput::kComputerKeyboard)
                                      ? NoteOrigin::ComputerKeyboard
                                      : NoteOrigin::Midi;
        connect(midiInput.get(), &MidiInput::noteOn, heldKeys,
                [this, origin](int note, int) { heldKeys->press(note, origin); });
        connect(midiInput.get(), &MidiInput::noteOff, heldKeys, &HeldKeys::release);
        pipeline->setMidiActive(true);
        vuMeter->hide();
        lblTuningFeedback->clear();
        updateWaitingPrompt();
        return true;
    }
    if (showErrors)
        showMessageBox(this, tr("MIDI Connection"), tr("Could not find MIDI device"),
                       QStringLiteral("MIDI device \"%1\" not found").arg(wanted), kButtonsOk,
                       QMessageBox::Ok);
    g_appSettings.useMidiInput = false;
    return false;
}

void MainWindow::adoptLooseAudioMatch()
{
    const AudioSource& source = pipeline->audioSource();
    if (source.deviceMatch() != DeviceMatch::Loose)
        return;
    const std::string actual = source.getDeviceName();
    qInfo().noquote() << "Saving audio device"
                      << QString::fromStdString(g_appSettings.audioDeviceName)
                      << "under its current name" << QString::fromStdString(actual);
    instrumentinputs::renameAudioDevice(g_appSettings.audioDeviceName, actual);
    g_appSettings.audioDeviceName = actual;
}

QString MainWindow::audioDeviceDescription() const
{
    const QString actual = QString::fromStdString(pipeline->audioSource().getDeviceName());
    const QString stored = QString::fromStdString(g_appSettings.audioDeviceName);
    if (!stored.isEmpty() && stored != actual)
        return tr("%1 (%2 not found)").arg(actual, stored);
    return actual;
}

InstrumentInput MainWindow::currentInput() const
{
    if (g_appSettings.useMidiInput)
        return {true, g_appSettings.midiDeviceName};
    return {false, g_appSettings.audioDeviceName};
}

void MainWindow::applyInputForInstrument()
{
    const auto wanted = instrumentinputs::get(currentInstrument().id);
    if (!wanted)
        return;
    const bool inEffect = g_appSettings.useMidiInput || g_appSettings.audioDeviceName.empty() ||
                          g_appSettings.audioDeviceName == pipeline->audioSource().getDeviceName();
    if (inEffect && currentInput() == *wanted)
        return;
    if (!wanted->midi) {
        connectAudioDevice(wanted->device);
        return;
    }
    connectMidiOrAudio(wanted->device);
}

bool MainWindow::connectMidiOrAudio(const std::string& device)
{
    const bool midiWasOn = g_appSettings.useMidiInput;
    if (connectMidiDevice(device, false))
        return true;
    qWarning().noquote() << "MIDI device" << QString::fromStdString(device)
                         << "not found, using audio input";
    if (midiWasOn)
        connectAudioDevice(g_appSettings.audioDeviceName);
    statusBar()->showMessage(tr("MIDI device \"%1\" not found, so listening to audio input")
                                 .arg(QString::fromStdString(device)),
                             kStatusMessageMs);
    return false;
}

void MainWindow::setLowestDetectableNote(int midi)
{
    pipeline->setLowestNote(midi);
}

bool MainWindow::isMidiInUse() const
{
    return pipeline->isMidiActive();
}

bool MainWindow::isComputerKeyboardInUse() const
{
    return pipeline->isMidiActive() && g_appSettings.midiDeviceName == MidiInput::kComputerKeyboard;
}

void MainWindow::buildComputerKeyboard()
{
    VirtualKeyboard& keyboard = appVirtualKeyboard();
    keyboardWindow = new VirtualKeyboardWindow(keyboard, this, onWayland);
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
                const QSignalBlocker quiet(actionComputerKeyboard);
                actionComputerKeyboard->setChecked(shown);
            });
    // Offered while the computer keyboard is the input, from whichever command connected it.
    connect(&keyboard, &VirtualKeyboard::openChanged, actionComputerKeyboard, &QAction::setEnabled);
    // The keys shown follow the question, so its notes can be played.
    connect(flow, &QuestionFlow::questionPosed, keyboardWindow,
            [this, &keyboard](const Question& q) {
                if (!keyboardWindow->isVisible())
                    return;
                std::vector<int> notes;
                for (const auto& note : q.notes)
                    notes.push_back(static_cast<int>(note.midi));
                keyboard.fitNotes(notes);
            });
}

void MainWindow::resetDetectionRange()
{
    // A semitone below the instrument's lowest open string.
    const auto& strings = currentInstrument().strings;
    const int lowest = strings.empty() ? 0 : *std::min_element(strings.begin(), strings.end());
    setLowestDetectableNote(lowest - 1);
}

void MainWindow::setListeningText(const QString& text)
{
    cmdListening->setText(text);
}
