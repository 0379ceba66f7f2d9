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
#include "sound/noteplayer.h"
#include "storage/appsettings.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPalette>
#include <QSize>
#include <QString>

#include <memory>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class ScoreWidget;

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

    static const QKeySequence kDiagnosticsShortcut;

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

    void setVerboseDiagnostics(bool on);
    void toggleExtraDiagnostics();
    bool isVerboseDiagnostics() const { return verboseDiagnostics; }
    void updateMenuActions();
    void detectColourTheme();
    static QPalette lightPalette();
    static QPalette darkPalette();
    bool isRestartRequested() const { return restartRequested; }
    bool isCalibrating() const { return calibrating; }
    const FftAnalyzer& pitchDetector() const { return analyzer; }
    Game* currentGame() const { return game.get(); }
    const std::optional<music::Note>& lastDetectedNote() const { return detectedNote; }
    NotePlayer& notePlayer() { return player; }
    ScoreWidget* staff() const { return score; }
    ColourTheme colourTheme() const { return theme; }

    // The question flow.
    void showQuestion();
    void refreshPrompt();
    void setPromptText(const QString& text, bool justTheNote);
    QString waitingPrompt() const;
    void clearQuestionDisplay();
    void stopSounds();
    void onSkipQuestion();
    void setGame(GameMode mode);
    bool isAskingQuestions() const;
    QuestionScope currentQuestionScope() const;

signals:
    void pitchDetected(double frequency, const QString& noteName, int cents);
    void noSoundDetected();
    void inputSamples(std::span<const float> samples);
    void noiseFloorChanged(float floor, float gate);
    // A played note was judged (never for an ignored one).
    void noteJudged(AnswerResult result);

public slots:
    void pollAudio();
    void runLoop();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildModePages();
    void buildStatusBar();
    void buildMenus();
    QWidget* addOptionPage(const char* name, std::initializer_list<QWidget*> controls);
    QLabel* optionLabel(const QString& text);
    void restoreOptionControls();
    void restoreWindowPosition(const QSettings& store);
    void showSetupLine();
    void onGameModeChosen(GameMode mode);
    void onGameOptionsChanged();
    static ColourTheme systemTheme();
    void softenDisabledColours();
    void recordButtonIcons();
    void applyIconTint();
    void startNotePlayer();
    void onNoteDetected(const music::Note& note);
    void questionFlowTick();
    void poseQuestion();
    void judgeDetectedNote();
    void fitPromptFont();
    void applyPromptColour();
    void showScaleMap();
    void playQuestionNote();
    void playWrongAnswer(int playedMidi, int chordMidi);
    void playWrongChord(int midi);
    void playMidiChord(const std::vector<int>& notes, int lengthMs, int stepMs);
    void scheduleNote(int delayMs, int midi, int lengthMs);
    void recordNoteTuning();
    void updateNoteTuning();
    void showTuningFeedback();
    void applyTuningFeedbackColour();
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
    ColourTheme theme = ColourTheme::Light;
    bool onWayland = false;
    QSize normalSize; // Wayland keeps no geometry of its own across a maximise

    NotePlayer player;
    std::thread playerLoader; // the bank loads off the GUI thread; joined on destruction
    QDeadlineTimer holdOff;   // no judging before it expires: the window's own sounds
    QElapsedTimer answerClock;
    bool questionNotePlaying = false;
    bool replayAfterWrong = false;
    bool presetSavedForQuestion = false;
    int wrongChordNote = 0;
    unsigned soundGeneration = 0; // scheduled notes of an older generation stay silent
    bool tuningGood = false;
    double promptBaseSize = 0.0;

    QTimer* pollTimer = nullptr;
    QTimer* loopTimer = nullptr;
    QTimer* wrongChordTimer = nullptr;
    QTimer* sizeTimer = nullptr; // Wayland: the size the user settled on, 250 ms after a resize

    QLabel* lblPrompt = nullptr;
    QLabel* lblNoteName = nullptr;
    QLabel* lblOctave = nullptr;
    QLabel* lblTuningFeedback = nullptr;
    QToolButton* cmdListening = nullptr;
    QLabel* lblDiagnostics = nullptr;
    QLabel* lblCurrentPreset = nullptr;
    QLabel* lblGameStatus = nullptr;
    ScoreWidget* score = nullptr;
    QComboBox* cboGameMode = nullptr;
    QStackedWidget* stackGameModeOptions = nullptr;
    QComboBox* cboSession = nullptr;
    QStackedWidget* stackSessionOptions = nullptr;
    QPushButton* cmdStartSession = nullptr;
    QSpinBox* spnSetSize = nullptr;
    QDoubleSpinBox* spnTimePerNote = nullptr;
    QSpinBox* spnRevealAfter = nullptr;
    QComboBox* cboIntervalPrompt = nullptr;
    QComboBox* cboIntervalDirection = nullptr;
    QPushButton* cmdIntervalReplay = nullptr;
    QComboBox* cboScaleOctaves = nullptr;
    QComboBox* cboScaleDirection = nullptr;
    QComboBox* cboScaleChoice = nullptr;
    QComboBox* cboChordKind = nullptr;
    QComboBox* cboChordInversions = nullptr;
    QComboBox* cboChordDirection = nullptr;
    QComboBox* cboChordProgression = nullptr;
    QCheckBox* chkChordNotesHidden = nullptr;
    QComboBox* cboMelodyTune = nullptr;
    QSpinBox* spnEchoStart = nullptr;
    QComboBox* cboNoteHuntRange = nullptr;
    QComboBox* cboKeyTonic = nullptr;
    QSpinBox* spnKeyAccidentals = nullptr;
    QComboBox* cboStepTime = nullptr;
    QAction* actionStartSession = nullptr;
    QAction* actionReplayQuestion = nullptr;
    QAction* actionSkipQuestion = nullptr;
    QAction* actionShowScale = nullptr;
    QAction* actionExtraDiagnostics = nullptr;
    QHash<QAbstractButton*, QIcon> buttonIcons; // as built, before tinting
};
