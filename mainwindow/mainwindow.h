#pragma once

// The program's one window. It owns the audio capture, the pitch detector and the current
// game; two timers drive everything on the GUI thread: the 10 ms poll reads the samples that
// have arrived and analyses each full 8192-sample frame, and the 100 ms run loop finishes the
// noise calibration and gates the question flow.

#include "games/game.h"
#include "listening/audiocapture.h"
#include "listening/fftanalyzer.h"
#include "listening/intonation.h"
#include "listening/notestabilizer.h"
#include "listening/onsetdetector.h"
#include "mainwindow/sessionphase.h"
#include "music/note.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

// The length of one noise-floor measurement.
inline constexpr int kCalibrationMs = 1000;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kFrameSize = 8192;
    static constexpr int kPollIntervalMs = 10;
    static constexpr int kLoopIntervalMs = 100;
    static constexpr double kFastPathConfidence = 10.0; // the expected note, confirmed at once

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads the stored settings into the record and the window; once, before show().
    void settingsRestore();
    void settingsSave();

    // Starts the poll; once per process, after the window is shown.
    void startListening();

    void startCalibration();
    void finishNoiseCheck();

    void connectAudioDevice(std::string_view name);
    void adoptLooseAudioMatch();
    QString audioDeviceDescription() const;

    void resetDetectionRange();
    void setLowestDetectableNote(int midi);
    void clearNoteDisplay();

    void setDialogActive(bool active);
    void onApplicationStateChanged(Qt::ApplicationState state);

    void setVerboseDiagnostics(bool on) { verboseDiagnostics = on; }
    bool isRestartRequested() const { return restartRequested; }
    bool isCalibrating() const { return calibrating; }
    const FftAnalyzer& pitchDetector() const { return analyzer; }
    Game* currentGame() const { return game.get(); }
    const std::optional<music::Note>& lastDetectedNote() const { return detectedNote; }

signals:
    void pitchDetected(double frequency, const QString& noteName, int cents);
    void noSoundDetected();
    void inputSamples(std::span<const float> samples);
    void noiseFloorChanged(float floor, float gate);

public slots:
    void pollAudio();
    void runLoop();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void setGame(GameMode mode);
    void onNoteDetected(const music::Note& note);
    void refreshPrompt();
    void setListeningText(const QString& text);
    bool isDimmed() const;
    void discardFrame();
    void logDiagnostics(bool stable, bool onsetNow);
    int currentKeySignature() const;

    AudioCapture capture;
    FftAnalyzer analyzer;
    std::vector<float> analysisBuffer;
    std::size_t fillCount = 0;
    NoteStabilizer stabilizer;
    OnsetDetector onset;
    std::unique_ptr<Game> game;
    std::optional<music::Note> detectedNote;
    intonation::NoteTracker tracker;
    intonation::QuestionTuning tuning;
    std::size_t tuningIndex = 0;
    long tuningMidi = 0;
    bool tuningPending = false;
    bool silent = true;
    bool dialogActive = false;
    bool appInactive = false;
    bool calibrating = true;
    QElapsedTimer calibrationClock;
    bool verboseDiagnostics = false;
    bool restartRequested = false;
    SessionPhase sessionPhase = SessionPhase::Idle;

    QTimer* pollTimer = nullptr;
    QTimer* loopTimer = nullptr;

    QLabel* lblPrompt = nullptr;
    QLabel* lblNoteName = nullptr;
    QLabel* lblOctave = nullptr;
    QLabel* lblTuningFeedback = nullptr;
    QPushButton* cmdListening = nullptr;
};
