#pragma once

// The program's one window: it composes and lays out. Behaviour lives in the parts it owns and
// wires: the listening pipeline (the microphone's road to a note), the held keys (MIDI and, in
// time, the computer keyboard and the drawn keys), the question flow (posing and judging), and
// the note player behind a scheduler. The 100 ms run loop gates the question flow by what the
// window knows: a dialog, the application in the background, the session's phase (the rules are
// practice/loopgate.h's).

#include "dialogs/pitchlistener.h"
#include "games/game.h"
#include "listening/playednote.h"
#include "practice/questionflow.h"
#include "practice/sessionphase.h"
#include "storage/appsettings.h"
#include "storage/highscores.h"
#include "storage/instruments.h"

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <thread>

struct LoopState;
class AudioSource;
class HeldKeys;
class InputController;
class ListeningPipeline;
class NotePlayer;
class Preset;
class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class ModeOptionsPage;
class PageStack;
class QTimer;
class QToolButton;
class ScaleKeysWidget;
class ScreenSaverInhibitor;
class ScheduledPlayer;
class SoundOutput;
class UpdateChecker;
class VirtualKeyboardWindow;
class Session;
class SessionController;
class AnswerHistory;
class AnswerRecorder;
class DelayCalibration;
struct UnreadableSettings;
class FretboardWidget;
class ScoreWidget;
class VuMeter;

class MainWindow : public QMainWindow, public PitchListener
{
    Q_OBJECT

public:
    static constexpr int kLoopIntervalMs = 100;
    // The least size every row fits in, and the size of a first run.
    static constexpr int kLeastWidth = 800;
    static constexpr int kLeastHeight = 600;
    static constexpr int kDefaultWidth = 875;
    static constexpr int kDefaultHeight = 700;
    // The sounds load this long after the window opens, or at once when one is wanted sooner:
    // a window closed again at once never decodes the piano.
    static constexpr int kSoundLoadDelayMs = 1000;
    static constexpr int kStatusMessageMs = 8000;

    static const QKeySequence kDiagnosticsShortcut;

    // Reads and writes `store`, the program's one handle on the settings file, and listens to
    // `source`.
    MainWindow(QSettings& store, std::unique_ptr<AudioSource> source, QWidget* parent = nullptr);
    // The same on the process's own store, listening to the system's recording devices.
    explicit MainWindow(QWidget* parent = nullptr);
    // Listens to `source` instead of the system's recording devices (tests script one).
    explicit MainWindow(std::unique_ptr<AudioSource> source, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads the stored settings into the record and the window; once, before show().
    void settingsRestore();
    void settingsSave();

    // Starts listening to the stored input; once per process, after the window is shown.
    void startListening();
    // Records the running version; on the first run after an update shows the release notes
    // and returns true.
    bool offerWhatsNew();
    // The Help menu's guides (help.cpp). Getting Started also comes at start-up until the player
    // asks it not to.
    void onGettingStarted();
    void offerGettingStarted();
    // The guide; at the first start it offers a beginner's range of the instrument chosen.
    void runGettingStarted(bool firstRun);
    void onWhatsNew();
    void onGameModeInfo();
    void onHelpAbout();
    // Tells the player that the settings file was damaged and where the old one was kept.
    void reportUnreadableSettings(const UnreadableSettings& found);
    // Tells the player, once a run, that a change could not be written to the settings store.
    void reportSaveFailure();
    void startCalibration();
    void finishNoiseCheck();

    void resetDetectionRange() override;
    void setDetectableRange(int lowest, int highest) override;
    // The editors set notes by playing them: this window's pitchDetected signal.
    PitchSignals* pitchSource() override { return pitches; }
    bool isMidiInUse() const override;
    DeviceLists deviceLists() const override;
    // The computer keyboard's window, shown while the computer keyboard is the input.
    VirtualKeyboardWindow* computerKeyboardWindow() const { return keyboardWindow; }
    void clearNoteDisplay();

    void setDialogActive(bool active);
    // Set by a settings import: the program starts again once the event loop has ended, and
    // closing does not save over the imported store.
    bool isRestartPending() const { return restartPending; }
    void onApplicationStateChanged(Qt::ApplicationState state);

    // Diagnostics and support (support.cpp). Extra diagnostic logging writes the system report
    // and a line per analysis to the log; toggling it off offers to save a copy.
    static constexpr const char* kSupportAddress = "support@pelicorda.app";
    void setVerboseDiagnostics(bool on);
    void toggleExtraDiagnostics();
    bool isVerboseDiagnostics() const { return verboseDiagnostics; }
    QString systemInfo() const;
    void onSystemInfo();
    void offerToSaveLog();
    void saveLogCopy();
    void onEmailSupport();
    // mailto: the support address, the subject naming the version and the system.
    static QUrl supportMailUrl();
    void updateMenuActions();
    // Follows the desktop's light or dark theme.
    void detectColourTheme();
    void applyColourTheme(ColourTheme theme);
    static QPalette lightPalette();
    static QPalette darkPalette();
    // The played note's colour for a verdict, readable on either theme's background.
    static QColor verdictColour(NoteVerdict verdict, ColourTheme theme);

    bool isCalibrating() const;
    bool isAskingQuestions() const;
    QuestionScope currentQuestionScope() const;
    ListeningPipeline& listening() const { return *pipeline; }
    HeldKeys& keys() const { return *heldKeys; }
    InputController& inputControl() const { return *inputs; }
    QuestionFlow& questionFlow() const { return *flow; }
    const SoundOutput& soundOutput() const;
    SessionController& sessionControl() const { return *sessions; }
    AnswerHistory& answerHistory() const { return *answers; }
    // The high-score table's key of a session played with the current setup.
    HighScoreKey currentHighScoreKey() const;
    Game* currentGame() const { return &flow->game(); }
    ScoreWidget* staff() const { return score; }
    VuMeter* levelMeter() const { return vuMeter; }
    FretboardWidget* fretboardView() const { return fretboard; }
    ScaleKeysWidget* scaleKeysView() const { return scaleKeys; }
    ColourTheme colourTheme() const { return theme; }
    Preset& presetStore() const { return *presets; }
    Instruments& instrumentList() { return instruments; }
    // The key the input in use keeps its measured delay under.
    std::string inputDelayKey() const;
    // The player's choices: the window owns them, reads them from the store at start-up and
    // writes them back at close; a part below it gets the values it needs handed in.
    const AppSettings& settings() const { return appSettings; }
    AppSettings& settings() { return appSettings; }
    UpdateChecker& updateChecker() const { return *updates; }

signals:
    void pitchDetected(double frequency, const QString& noteName, int cents);
    void noSoundDetected();
    void inputSamples(std::span<const float> samples);
    void noiseFloorChanged(float floor, float gate);
    // A played note was judged (never for an ignored one).
    void noteJudged(AnswerResult result);

public slots:
    void runLoop();
    // The tuner, open beside the window until closed; the window judges nothing meanwhile.
    void openTuner();
    // The Mini MIDI Player, modal; the window lets go of its MIDI port while it is open.
    void midiPlayer();
    // The settings dialog; what it changes takes effect when it closes with OK.
    void openSettings();
    // Tools > Measure the Input's Delay: eight clicks to play along with (intime.cpp).
    void measureInputDelay();
    // Tools > Export Settings and Import Settings (transfer.cpp); a successful import quits
    // with a restart pending.
    void onExportSettings();
    void onImportSettings();
    // The update check (updates.cpp): at start-up when allowed, and on request, which reports
    // the outcome in a message box; a newer version shows a link in the status bar either way.
    void checkForUpdatesAtStartup();
    void onCheckForUpdates();
    void onUpdateCheckFinished();
    // The AppImage's applications-menu entry (menuentry.cpp): checked once after the window
    // shows, offered once per settings store, toggled from the Tools menu.
    void checkDesktopEntry();
    void onDesktopEntryClicked();
    void updateDesktopEntryAction();
    // Tests keep the entry in a folder of their own.
    void setDesktopDataHome(const QString& folder) { desktopDataHome = folder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A modal step of a command: the dialog protocol for its lifetime, giving back the
    // dialogActive value it found (a command may run inside another's dialog).
    class DialogScope
    {
    public:
        explicit DialogScope(MainWindow& window) : window(window), wasActive(window.dialogActive)
        {
            window.setDialogActive(true);
        }
        ~DialogScope() { window.setDialogActive(wasActive); }
        DialogScope(const DialogScope&) = delete;
        DialogScope& operator=(const DialogScope&) = delete;

    private:
        MainWindow& window;
        bool wasActive;
    };

    void buildParts(std::unique_ptr<AudioSource> source);
    void buildComputerKeyboard();
    // The tune chooser: "Random", then the melody library; the flow gets the same library.
    void populateMelodyCombo();
    // The melody library's dialog; a tune chosen there is practised in the melodies mode.
    void onMelodiesClicked();
    void wireListening();
    void wireInputs();
    void reportMissingMidiDevice(const std::string& device);
    void wireQuestionFlow();
    // Playing in time (intime.cpp).
    void wireTiming();
    std::string tempoKey() const;
    void rememberTempo();
    void recallTempo();
    TimingChoices timingChoices() const;
    void wireSessions();
    void wireHistory();
    // The progress window, from the practice history.
    void openProgress();
    // The files the program has open or keeps (its store, history and logs): no save dialog
    // writes onto one.
    QStringList ownFiles() const;
    // Gives the game the player's earlier answers in its mode, for drawing by weak spots.
    void loadPastAnswers();
    void buildWidgets();
    void buildModeRow(QGridLayout& grid, QWidget* central);
    void buildSessionRow(QGridLayout& grid, QWidget* central);
    QBoxLayout* buildNoteRow(QWidget* central);
    QGridLayout* buildPromptRows(QWidget* central);
    QBoxLayout* buildSetupButtons(QWidget* central);
    void buildModePages();
    void buildStatusBar();
    void buildMenus();
    void restoreOptionControls();
    void restoreWindowPosition(const QSettings& store);
    // The current setup: key, scale, instrument and box (setup.cpp).
    void displayPresetInUse();
    QPushButton* presetLinkButton(const QString& link) const;
    void updatePresetControls();
    bool presetApplies() const;
    bool boxApplies() const;
    bool fretboardViewApplies() const;
    void updateBox();
    void changeInstrument(int id);
    void applyInstrument();
    void ensurePresetIsSaved();
    bool isFretboardView() const;
    bool scaleMapApplies() const;
    void applyFretboardView();
    void setFretboardView(bool on);
    // Scored sessions (sessions.cpp).
    void onStartSessionClicked();
    void populateSessionCombo();
    void installStepProgress();
    void onStepRestartClicked();
    void finishSession(const Session& session);
    void updateSessionControls();
    void updateSessionStatus();
    void updateStartButtonStyle();
    void onKeyClicked();
    void onBoxClicked();
    void onInstrumentClicked();
    void onScaleClicked();
    void onPresetsClicked();
    void onGameModeChosen(GameMode mode);
    void onGameOptionsChanged();
    static ColourTheme systemTheme();
    void softenDisabledColours();
    void recordButtonIcons();
    void applyIconTint();
    void applyListeningButtonStyle();
    void startNotePlayer();
    void applySetup();
    void updateWaitingPrompt();
    // What the run loop's rules need to know of the window (practice/loopgate.h).
    LoopState loopState() const;
    void onCalibrationFinished();
    void endSession();

    // The window's side of the question flow: what it shows.
    void showStaffQuestion(const StaffQuestion& question);
    void clearStaffQuestion();
    void showPrompt(const QString& text, bool waiting);
    void fitPromptFont();
    void applyPromptColour();
    void showPlayedNote(const music::Note& display, NoteVerdict verdict,
                        const std::vector<fretboard::Position>& positions);
    void clearPlayedNote();
    void showFeedback(const QString& text, FeedbackTone tone);
    void applyFeedbackColour();
    void setListeningText(const QString& text);

    QSettings& store;
    AppSettings appSettings;
    Instruments instruments; // the built-in ones and the player's own, from the store
    std::unique_ptr<NotePlayer> player;
    std::thread playerLoader; // the bank loads off the GUI thread; joined on destruction
    ScheduledPlayer* sounds = nullptr;
    PitchSignals* pitches = nullptr; // what the tuner and the editors hear
    ListeningPipeline* pipeline = nullptr;
    HeldKeys* heldKeys = nullptr;
    InputController* inputs = nullptr;
    std::unique_ptr<Preset> presets;
    QuestionFlow* flow = nullptr;
    SessionController* sessions = nullptr;
    AnswerHistory* answers = nullptr;
    AnswerRecorder* recorder = nullptr;
    DelayCalibration* delayMeasure = nullptr;

    bool dialogActive = false;
    bool appInactive = false;
    bool verboseDiagnostics = false;
    bool restartPending = false;
    bool saveFailureReported = false;
    bool manualUpdateCheck = false;
    ColourTheme theme = ColourTheme::Light;
    bool onWayland = false;
    QSize normalSize; // Wayland keeps no geometry of its own across a maximise
    bool promptWaiting = false;
    FeedbackTone feedbackTone = FeedbackTone::Plain;
    double promptBaseSize = 0.0;

    QTimer* loopTimer = nullptr;
    QTimer* sizeTimer = nullptr; // Wayland: the size the user settled on, 250 ms after a resize

    QLabel* lblPrompt = nullptr;
    QLabel* lblNoteName = nullptr;
    QLabel* lblOctave = nullptr;
    QLabel* lblTuningFeedback = nullptr;
    QToolButton* cmdListening = nullptr;
    VuMeter* vuMeter = nullptr;
    QLabel* lblDiagnostics = nullptr;
    QLabel* lblCurrentPreset = nullptr;
    QLabel* lblGameStatus = nullptr;
    ScoreWidget* score = nullptr;
    FretboardWidget* fretboard = nullptr;
    ScaleKeysWidget* scaleKeys = nullptr;
    QAction* actionFretboardView = nullptr;
    QComboBox* cboGameMode = nullptr;
    PageStack* stackGameModeOptions = nullptr;
    std::vector<ModeOptionsPage*> modePages; // by GameMode
    QComboBox* cboSession = nullptr;
    PageStack* stackSessionOptions = nullptr;
    QPushButton* cmdStartSession = nullptr;
    QSpinBox* spnSetSize = nullptr;
    QDoubleSpinBox* spnTimePerNote = nullptr;
    QAction* actionStartSession = nullptr;
    QAction* actionReplayQuestion = nullptr;
    QAction* actionSkipQuestion = nullptr;
    QAction* actionShowScale = nullptr;
    QAction* actionShowNoteName = nullptr;
    QAction* actionComputerKeyboard = nullptr;
    VirtualKeyboardWindow* keyboardWindow = nullptr;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver;
    UpdateChecker* updates = nullptr;
    QLabel* lblUpdate = nullptr;
    QAction* actionDesktopEntry = nullptr;
    QString desktopDataHome;
    QAction* actionExtraDiagnostics = nullptr;
    QHash<QAbstractButton*, QIcon> buttonIcons; // as built, before tinting
    QHash<QString, QPushButton*> setupButtons;  // by object name
};
