// The listening half of the main window: polling the capture, analysing full frames,
// confirming notes, calibrating the noise floor and choosing the input device.

#include "mainwindow/mainwindow.h"

#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds since the first diagnostics line of the process.
qint64 diagnosticsClock()
{
    static QElapsedTimer clock;
    // A default-constructed QElapsedTimer is invalid and has no start time, so the first call
    // starts it and returns about 0.
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

int MainWindow::currentKeySignature() const
{
    return g_appSettings.keyFifths;
}

// Drops what the capture gathered before now, so the noise floor is measured on sound that arrives
// from here on. The poll timer starts last, once fillCount and the calibration state are reset.
void MainWindow::startListening()
{
    // MIDI input comes with its own device layer; until then input is always audio.
    capture.discardBuffered();
    fillCount = 0;
    startCalibration();
    pollTimer->start();
}

// Only opens the measurement: pollAudio() then feeds frames to the analyzer, and runLoop() closes
// it once kCalibrationMs have passed. Until then runLoop() asks no question, and isDimmed() lets
// frames through even while another app has the focus.
void MainWindow::startCalibration()
{
    calibrating = true;
    analyzer.beginCalibration();
    calibrationClock.restart();
    setListeningText(tr("  Calibrating %1...").arg(audioDeviceDescription()));
    refreshPrompt();
}

bool MainWindow::isDimmed() const
{
    // The program's own sounds, and the background while another app has the focus.
    return player.isPlaying() || (appInactive && !calibrating);
}

// Each call appends what the capture has to analysisBuffer and returns early until the buffer is
// full; only then is the frame analysed or discarded, and fillCount goes back to 0. Onsets are
// looked for in the fresh samples of every call, so the pending flags are ready by the time the
// frame completes.
void MainWindow::pollAudio()
{
    const std::size_t before = fillCount;
    const std::span<float> free(analysisBuffer.data() + fillCount, analysisBuffer.size() - fillCount);
    const std::size_t n = capture.read(free);
    const std::span<const float> fresh(analysisBuffer.data() + before, n);

    const bool dimmed = isDimmed();
    emit inputSamples(fresh);

    // The same level as the gate sent out by noiseFloorChanged() below. Until a floor has been
    // measured the threshold keeps its former value.
    if (analyzer.isCalibrated())
        onset.threshold = analyzer.floorDb() + FftAnalyzer::kGateDb;

    std::optional<std::size_t> onsetAt;
    for (std::size_t i = 0; i < n; ++i) {
        if (onset.feed(fresh[i])) {
            const std::size_t completed = i + 1; // 1-based index of the sample closing the block
            // Steps back from the end of the block to its start, as an index into the frame. If a
            // block were 256 samples, with before = 1000 and i = 299, this gives 1000 + 300 - 256
            // = 1044. With i = 99 the block began in an earlier poll, and the result is held at
            // 1000. A later onset in the same poll replaces an earlier one.
            onsetAt = before + (completed > OnsetDetector::kBlock ? completed - OnsetDetector::kBlock : 0);
        }
    }
    if (onsetAt) {
        // An onset in the second half of the frame belongs to the frame after it.
        if (*onsetAt < analysisBuffer.size() / 2)
            onset.pending = true;
        else
            onset.pendingNext = true;
    }

    fillCount += n;
    if (fillCount < analysisBuffer.size())
        return;

    if (dimmed) {
        discardFrame();
        return;
    }

    const auto frequency = analyzer.detectFundamental(analysisBuffer);
    if (analyzer.isCalibrated())
        emit noiseFloorChanged(analyzer.floorDb(), analyzer.floorDb() + FftAnalyzer::kGateDb);

    // Takes this frame's onset and moves the one kept for the next frame into its place. The held
    // note and the tracker are reset before the frame's own note is handled, so that note starts
    // afresh.
    const bool onsetNow = onset.pending;
    onset.pending = onset.pendingNext;
    onset.pendingNext = false;
    if (onsetNow) {
        game->releaseHeldNote();
        tracker.reset();
    }

    bool stableFound = false;
    if (frequency) {
        const music::Note note = music::frequencyToNote(*frequency, currentKeySignature());
        tracker.addFrame(static_cast<long>(note.midi), note.cents);
        if (tuningPending)
            updateNoteTuning();
        // The stabilizer gets the note of every analysed frame, even when its answer isn't needed:
        // a note the game expects is accepted at once if the confidence is high enough, while
        // others wait until the stabilizer confirms them.
        auto stable = stabilizer.update(note);
        if (!stable && game->isExpected(static_cast<long>(note.midi)) &&
            analyzer.diagnostics().confidence >= kFastPathConfidence)
            stable = note;
        if (stable) {
            stableFound = true;
            onNoteDetected(*stable);
        }
        silent = false;
    } else {
        stabilizer.clear();
        clearNoteDisplay();
    }

    if (verboseDiagnostics)
        logDiagnostics(stableFound, onsetNow);
    fillCount = 0;
}

void MainWindow::discardFrame()
{
    if (verboseDiagnostics)
        qInfo().noquote() << diagnosticsClock()
                          << (appInactive ? "DISCARD inactive" : "DISCARD") << "backlog"
                          << capture.available();
    // Drain what came in meanwhile, so no backlog builds up while the program is dimmed.
    while (capture.read(analysisBuffer) > 0) {
    }
    // The drain used analysisBuffer as scratch space, so what it holds now is no frame. Note
    // history and pending onsets go too, since they refer to sound from before the gap.
    fillCount = 0;
    stabilizer.clear();
    onset.clear();
}

void MainWindow::logDiagnostics(bool stable, bool onsetNow)
{
    const DetectionDiagnostics& d = analyzer.diagnostics();
    // -99 marks that no rise was recorded since the previous line; clearing hasRise starts the
    // next period.
    const double rise = onset.hasRise ? onset.maxRise : -99.0;
    onset.hasRise = false;
    qInfo().noquote() << diagnosticsClock() << detectionStatusName(d.status) << "rms" << d.rmsDb
                      << "floor" << d.floorDb << "env" << d.envelope << "peak" << d.peak << "conf"
                      << d.confidence << "freq" << d.frequency << "stable"
                      << (stable ? "true" : "false") << "onset" << (onsetNow ? "true" : "false")
                      << "rise" << rise << "backlog" << capture.available();
}

// Besides emptying the display, this ends the held note and sets silent, which is what a waiting
// noise check in runLoop() looks for.
void MainWindow::clearNoteDisplay()
{
    lblNoteName->clear();
    lblOctave->clear();
    score->clearAnswerNote();
    stabilizer.clear();
    detectedNote.reset();
    game->releaseHeldNote();
    tracker.reset();
    tuningPending = false;
    silent = true;
    emit noSoundDetected();
}

void MainWindow::runLoop()
{
    if (calibrating) {
        score->clearQuestionNote();
        if (calibrationClock.isValid() && calibrationClock.elapsed() >= kCalibrationMs) {
            analyzer.endCalibration();
            setListeningText(tr("  Listening to %1").arg(audioDeviceDescription()));
            // Cleared before finishNoiseCheck(), which may open a message box: timers go on firing
            // while the box is open, and a nested runLoop() must not end the calibration a second
            // time.
            calibrating = false;
            if (sessionPhase == SessionPhase::NoiseCheck)
                finishNoiseCheck();
            else
                refreshPrompt();
        }
        return;
    }
    if (dialogActive || appInactive)
        return;
    if (sessionPhase == SessionPhase::NoiseCheck) {
        // Measuring while a note still rings would take the note for background noise, so the
        // calibration waits for a frame without a pitch.
        if (silent)
            startCalibration();
        return;
    }
    if (sessionPhase != SessionPhase::Running && g_appSettings.sessionType != SessionType::Endless)
        return;
    questionFlowTick();
}

void MainWindow::connectAudioDevice(std::string_view name)
{
    g_appSettings.audioDeviceName = std::string(name);
    capture.reopenAudioStream(name);
    // Must come before startCalibration(), whose text compares the stored name with the open
    // device: after a loose match the two would differ and the device would be shown as not found.
    adoptLooseAudioMatch();
    fillCount = 0;
    startCalibration();
    qDebug().noquote() << "Listening to " + QString::fromStdString(capture.getDeviceName());
    if (!pollTimer->isActive())
        pollTimer->start();
    g_appSettings.useMidiInput = false;
}

void MainWindow::adoptLooseAudioMatch()
{
    if (capture.deviceMatch() != DeviceMatch::Loose)
        return;
    const std::string actual = capture.getDeviceName();
    qInfo().noquote() << "Saving audio device" << QString::fromStdString(g_appSettings.audioDeviceName)
                      << "under its current name" << QString::fromStdString(actual);
    g_appSettings.audioDeviceName = actual;
}

QString MainWindow::audioDeviceDescription() const
{
    const QString actual = QString::fromStdString(capture.getDeviceName());
    const QString stored = QString::fromStdString(g_appSettings.audioDeviceName);
    if (!stored.isEmpty() && stored != actual)
        return tr("%1 (%2 not found)").arg(actual, stored);
    return actual;
}

void MainWindow::setLowestDetectableNote(int midi)
{
    analyzer.setLowestNote(midi);
}

void MainWindow::resetDetectionRange()
{
    // A semitone below the instrument's lowest open string.
    const auto& strings = currentInstrument().strings;
    // The strings are MIDI numbers: a guitar whose lowest string is E2, 40, gives a limit of 39.
    // An instrument without strings gives 0 - 1 = -1.
    const int lowest = strings.empty() ? 0 : *std::min_element(strings.begin(), strings.end());
    setLowestDetectableNote(lowest - 1);
}
