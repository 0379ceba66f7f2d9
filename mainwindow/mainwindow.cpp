/*
 * Builds the window, wires its parts and carries the settings from the store to the appSettings
 * record, on to the parts and back. The constructor sets the window up from the record's defaults;
 * settingsRestore() then reads the store, takes the setup from the most recent preset and pushes
 * it out through applySetup(). An open dialog and an application in the background are two
 * separate flags, and either one pauses the question flow. closeEvent() writes the record back
 * unless a restart is pending, and the destructor takes the parts down in a fixed order.
 */
#include "mainwindow/mainwindow.h"

#include "widgets/clearindicatorstyle.h"

#include "dialogs/messagebox.h"
#include "dialogs/pitchsignals.h"
#include "listening/audiocapture.h"
#include "listening/heldkeys.h"
#include "listening/listeningpipeline.h"
#include "practice/inputcontroller.h"
#include "process/quitsignals.h"
#include "practice/answerrecorder.h"
#include "practice/sessioncontroller.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "platform/desktopentry.h"
#include "platform/screensaverinhibitor.h"
#include "platform/updatechecker.h"
#include "mainwindow/windowplacement.h"
#include "resources/resources.h"
#include "sound/noteplayer.h"
#include "sound/scheduledplayer.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "storage/preset.h"
#include "storage/settingsfile.h"
#include "storage/settingsstore.h"
#include "storage/version.h"
#include "widgets/scorewidget.h"
#include "mainwindow/setupinuse.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr auto kGeometryKey = "window/geometry";
constexpr auto kWindowXKey = "window/x";
constexpr auto kWindowYKey = "window/y";
constexpr auto kNormalSizeKey = "window/normalSize";
constexpr int kSizeSettleMs = 250;
constexpr auto kWhatsNewKey = "WhatsNew/LastVersion";

// A prefix is compared because Qt has several Wayland platform names, such as "wayland" and
// "wayland-egl".
bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"),
                                                      Qt::CaseInsensitive);
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(std::make_unique<AudioCapture>(), parent) {}

MainWindow::MainWindow(std::unique_ptr<AudioSource> source, QWidget* parent)
    : MainWindow(settingsstore::handle(), std::move(source), parent)
{
}

MainWindow::MainWindow(QSettings& store, std::unique_ptr<AudioSource> source, QWidget* parent)
    : QMainWindow(parent), store(store), instruments(kInstrumentTuning())
{
    instruments.loadUserInstruments(store);
    setWindowTitle(QStringLiteral("Pelicorda"));
    ClearIndicatorStyle::installOverFusion();
    desktopDataHome = desktopentry::dataHome();
    buildParts(std::move(source));
    buildWidgets();
    buildMenus();
    recordButtonIcons();
    wireListening();
    wireInputs();
    wireQuestionFlow();
    wireSessions();
    wireHistory();
    // With the window as its context, the call is dropped if the window is destroyed before the
    // delay is over.
    QTimer::singleShot(kSoundLoadDelayMs, this, &MainWindow::startNotePlayer);
    // restoreGeometry() refuses the empty array that a store without the key gives, so a first run
    // gets a size worked out from the primary screen instead.
    if (!restoreGeometry(store.value(QLatin1String(kGeometryKey)).toByteArray())) {
        const ScreenLayout screens = currentScreens();
        resize(
            firstRunSize(size(), minimumSize(), screens.available.value(screens.primary, QRect())));
    }
    onWayland = isWayland();
    buildComputerKeyboard();
    screenSaver = std::make_unique<ScreenSaverInhibitor>();
    // The handler is kept outside the window and may be called after it is gone, hence the
    // QPointer. The zero timer lets the failed write return before a message box opens.
    settingsstore::setFailureHandler(
        [window = QPointer<MainWindow>(this)](settingsstore::SaveFailure) {
            if (window)
                QTimer::singleShot(0, window, &MainWindow::reportSaveFailure);
        });
    updates = new UpdateChecker(QUrl(QString::fromStdString(appSettings.updateServer)), this);
    connect(updates, &UpdateChecker::finished, this, &MainWindow::onUpdateCheckFinished);
    if (onWayland) {
        normalSize = store.value(QLatin1String(kNormalSizeKey)).toSize().expandedTo(minimumSize());
        resize(normalSize);
        // Made on Wayland only; elsewhere the pointer stays null, which resizeEvent() tests. Each
        // resize starts the timer anew, so the slot runs once the size has been still for 250 ms.
        // It looks at the window state because maximising is a resize too, and that size must not
        // become the normal one.
        sizeTimer = new QTimer(this);
        sizeTimer->setSingleShot(true);
        sizeTimer->setInterval(kSizeSettleMs);
        connect(sizeTimer, &QTimer::timeout, this, [this] {
            if (!(windowState() &
                  (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                normalSize = size();
        });
    }
    detectColourTheme();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &MainWindow::onApplicationStateChanged);

    // appSettings still holds its defaults here. settingsRestore() repeats these three calls once
    // the stored values are in.
    flow->setGame(appSettings.gameMode, appSettings.gameOptions);
    installStepProgress();
    applySetup();

    loopTimer = new QTimer(this);
    loopTimer->setInterval(kLoopIntervalMs);
    connect(loopTimer, &QTimer::timeout, this, &MainWindow::runLoop);
    loopTimer->start();
    updateMenuActions();
}

MainWindow::~MainWindow()
{
    // The history goes before its recorder among the window's children.
    recorder->flush();
    screenSaver->release();
    // The input goes first: closing it releases the keys still held, and those note-offs must
    // find the parts they go to. The parts go before the player they schedule on.
    inputs->closePort();
    // Both are children of the window, and children are deleted only after its members, the player
    // among them. Deleting them here keeps sounds from outliving the player it refers to, and flow
    // goes first because it refers to sounds. Qt takes a deleted child off its parent's list, so
    // neither is deleted twice.
    delete flow;
    delete sounds;
    // A bank still loading is given up: closing does not wait for it.
    player->cancelLoad();
    // Destroying a std::thread that is still joinable terminates the program, and the loader uses
    // the player until it returns.
    if (playerLoader.joinable())
        playerLoader.join();
}

// The order follows the references handed over: sounds needs the player, inputs needs the pipeline
// and the held keys, flow needs sounds, and recorder needs answers.
void MainWindow::buildParts(std::unique_ptr<AudioSource> source)
{
    presets = std::make_unique<Preset>(store, instruments);
    player = std::make_unique<NotePlayer>();
    sounds = new ScheduledPlayer(*player, this);
    pitches = new PitchSignals(this);
    pipeline = new ListeningPipeline(std::move(source), this);
    heldKeys = new HeldKeys(this);
    inputs = new InputController(*pipeline, *heldKeys, appSettings, store, this);
    flow = new QuestionFlow(*sounds, this);
    sessions = new SessionController(this);
    answers = new AnswerHistory(AnswerHistory::defaultPath(), this);
    recorder = new AnswerRecorder(*answers, this);
}

void MainWindow::startNotePlayer()
{
    // The thread stays joinable after its work is done, until the destructor joins it, so this
    // also tells that loading was already started. The delayed call from the constructor then does
    // nothing if the sounds were wanted earlier.
    if (playerLoader.joinable())
        return;
    // Decoding the piano's samples takes a while: the window does not wait for it, and the
    // question flow holds a question that must be heard until the player is ready.
    resources::registerSoundFont();
    playerLoader = std::thread(
        [this] { player->init(resources::kSoundFont, NotePlayer::kDefaultSampleRate); });
}

// Hands the setup in appSettings to the parts that keep their own copy or view of it. Changing the
// key or the instrument in the record alone leaves the staff, the pipeline and the held keys on
// the old one until this runs again.
void MainWindow::applySetup()
{
    const InstrumentTuning& instrument = currentInstrument(instruments, appSettings);
    const int key = appSettings.keyFifths;
    pipeline->setKeySignature(key);
    heldKeys->setKeySignature(key);
    score->setKeySignature(key);
    score->setGuitarNotation(appSettings.useGuitarNotation);
    score->setInstrument(instrument);
    flow->setScope(currentQuestionScope());

    FlowSettings settings;
    settings.volume = appSettings.soundEffectVolume;
    settings.showQuestionNoteName = appSettings.showQuestionNoteName;
    settings.fretboardView = isFretboardView();
    settings.showTuningFeedback = appSettings.showTuningFeedback;
    settings.frettedInstrument = isFretted(instrument.type);
    settings.showScale = appSettings.showScale && scaleMapApplies();
    settings.scaleIntervals = appSettings.showScaleIntervals;
    settings.headphones = appSettings.useHeadphones;
    flow->setSettings(settings);
    flow->setTimingChoices(timingChoices());
    applyFretboardView();
    updateSessionStatus(); // the best shown is this setup's
}

void MainWindow::settingsRestore()
{
    qDebug().noquote() << "platformname = " + QGuiApplication::platformName();
    readAppSettings(store, appSettings);
    recallTempo();
    updates->setServer(QUrl(QString::fromStdString(appSettings.updateServer)));
    // Key, scale, instrument and box come from the most recent preset.
    const auto recent = presets->getAllSorted();
    // The list comes most recent first, so its front is the setup last used.
    if (!recent.empty()) {
        appSettings.keyFifths = recent.front().key.keySignature;
        appSettings.scaleType = recent.front().key.scale;
        appSettings.instrumentId = recent.front().key.instrument;
        appSettings.box = recent.front().box;
    } else {
        // Zero fifths is a signature without sharps or flats, so with no presets the player starts
        // in C major on instrument 0.
        appSettings.keyFifths = 0;
        appSettings.scaleType = music::ScaleType::Major;
        appSettings.instrumentId = 0;
        appSettings.box = defaultBox();
    }
    // The slash is added because absolutePath() gives none: a store at /a/b/c.ini makes this
    // "/a/b/".
    appSettings.configDir = QFileInfo(store.fileName()).absolutePath().toStdString() + "/";
    qDebug().noquote() << "Config dir = " + QString::fromStdString(appSettings.configDir);

    resetDetectionRange();
    displayPresetInUse();

    inputs->openStoredAudio();
    restoreOptionControls();
    flow->setGame(appSettings.gameMode, appSettings.gameOptions);
    loadPastAnswers();
    installStepProgress();
    populateSessionCombo();
    applySetup();
    updatePresetControls();
    updateSessionControls();
    updateSessionStatus();
    updateMenuActions();
    restoreWindowPosition(store);
}

void MainWindow::restoreWindowPosition(const QSettings& store)
{
    // Wayland does not let a window choose its place.
    if (onWayland)
        return;
    std::optional<QPoint> saved;
    // The flags tell a missing or unreadable value from a stored 0, which is a valid coordinate.
    // Unless both numbers convert, saved stays empty and placeWindow() chooses without it.
    bool xOk = false, yOk = false;
    const int x = store.value(QLatin1String(kWindowXKey)).toInt(&xOk);
    const int y = store.value(QLatin1String(kWindowYKey)).toInt(&yOk);
    if (xOk && yOk)
        saved = QPoint(x, y);
    const ScreenLayout screens = currentScreens();
    move(placeWindow(size(), saved, screens.available, screens.primary));
}

void MainWindow::settingsSave()
{
    // The frame's corner is stored because move() places the frame when the window is restored.
    // Storing the corner of geometry(), which leaves out the title bar, would shift the window
    // down by the bar's height at each start.
    store.setValue(QLatin1String(kWindowXKey), frameGeometry().x());
    store.setValue(QLatin1String(kWindowYKey), frameGeometry().y());
    rememberTempo();
    // A copy is changed, so that the MIDI choice the inputs want stored does not alter the record
    // in use.
    AppSettings saved = appSettings;
    saved.useMidiInput = inputs->storesMidi();
    writeAppSettings(store, saved);
    settingsstore::commit(store);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (verboseDiagnostics) {
        if (quitBySignal())
            setVerboseDiagnostics(false); // nobody is there to answer the offer
        else
            toggleExtraDiagnostics(); // so the offer to save the log comes at quit too
    }
    if (!restartPending)
        settingsSave();
    if (onWayland) {
        const bool plain =
            !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        // The window may close before the 250 ms are up. A resize 100 ms ago is not yet in
        // normalSize, so it is taken here, unless the window is minimised, maximised or full
        // screen.
        if (sizeTimer->isActive() && plain)
            normalSize = size();
        store.setValue(QLatin1String(kNormalSizeKey), normalSize);
    }
    store.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settingsstore::commit(store);
    // Called directly, as the handler's zero timer may find no event loop left to run it.
    reportSaveFailure(); // a failure at closing still reaches the player
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (sizeTimer)
        sizeTimer->start();
    QMainWindow::resizeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ThemeChange)
        detectColourTheme(); // the desktop switched between light and dark
    if (event->type() == QEvent::WindowStateChange && onWayland) {
        // Leaving maximised or full screen, Wayland would keep the big size: go back.
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const auto big = Qt::WindowMaximized | Qt::WindowFullScreen;
        // Going from maximised to full screen keeps one of the big states, so nothing is resized
        // until both are gone. The zero timer lets the state change finish first.
        if ((old & big) && !(windowState() & big) && normalSize.isValid())
            QTimer::singleShot(0, this, [this] { resize(normalSize); });
    }
    // Palette changes can arrive while the constructor is still at work; the label is null until
    // the widgets are built.
    if (event->type() == QEvent::PaletteChange && lblCurrentPreset) {
        applyIconTint();
        displayPresetInUse();
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The layout can resize the label without the window changing size, so the label's own event
    // is watched.
    if (watched == lblPrompt && event->type() == QEvent::Resize)
        fitPromptFont();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::endSession()
{
    if (sessions->phase() == SessionPhase::Idle)
        return;
    // A dialog or another app during a session ends it without a score.
    sessions->stop();
    flow->skipQuestion();
    updateSessionControls();
    updateWaitingPrompt();
    updateMenuActions();
}

// DialogScope calls this with true and later with the value it found. With one scope inside
// another, the inner one finds true and gives back true, so the flow stays paused until the outer
// one gives back false.
void MainWindow::setDialogActive(bool active)
{
    if (active)
        endSession();
    dialogActive = active;
    keyboardWindow->setDialogActive(active);
    // Both flags count: a dialog that closes while the application is in the background must not
    // set the flow going.
    pipeline->setFloorFrozen(dialogActive || appInactive);
    flow->setPaused(dialogActive || appInactive);
}

void MainWindow::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool inactive = state != Qt::ApplicationActive;
    // Suspended, hidden and inactive all count as inactive here, so a step from one to another
    // ends at this line and the work below is done once for each real change.
    if (inactive == appInactive)
        return;
    appInactive = inactive;
    pipeline->setFloorFrozen(dialogActive || appInactive);
    // Follows the background flag alone. A dialog does not suppress the pipeline, since the
    // editors set notes by hearing them played.
    pipeline->setSuppressed(appInactive);
    flow->setPaused(dialogActive || appInactive);
    if (appInactive) {
        endSession();
        flow->stopSounds();
        clearNoteDisplay();
    }
    updateWaitingPrompt();
}

bool MainWindow::offerWhatsNew()
{
    const QString stored = store.value(QLatin1String(kWhatsNewKey)).toString();
    const auto running = std::string(version::kCurrent);
    // Written before the versions are compared, so the notes come at most once for an update, even
    // if the comparison fails. An older version run later is recorded too, and updating from it
    // shows the notes again.
    store.setValue(QLatin1String(kWhatsNewKey), QString::fromStdString(running));
    settingsstore::commit(store);
    // Nothing stored means there is no earlier version to have updated from.
    if (stored.isEmpty())
        return false;
    const auto before = version::parse(stored.toStdString());
    const auto now = version::parse(running);
    if (!before || !now) {
        qWarning().noquote() << "Can't compare versions for What's New:" << stored
                             << QString::fromStdString(running);
        return false;
    }
    if (!version::isOlder(*before, *now))
        return false;
    qInfo().noquote() << "First run since updating from version" << stored;
    onWhatsNew();
    return true;
}

void MainWindow::reportUnreadableSettings(const UnreadableSettings& found)
{
    const QString kept = found.keptCopy.isEmpty()
                             ? tr("A copy of it could not be kept.")
                             : tr("The file as it was is kept as \"%1\".")
                                   .arg(QDir::toNativeSeparators(found.keptCopy));
    const DialogScope dialog(*this);
    showMessageBox(this, tr("Settings"), tr("Some settings could not be read"),
                   tr("The settings file \"%1\" is damaged. Pelicorda goes on with what it could "
                      "read and its defaults "
                      "for the rest, and saves a clean file.\n\n%2")
                       .arg(QDir::toNativeSeparators(found.file), kept),
                   kButtonsOk, QMessageBox::Ok);
}

void MainWindow::reportSaveFailure()
{
    if (!settingsstore::hasFailed() || saveFailureReported || quitBySignal())
        return;
    // Set before the box opens: the box runs an event loop, in which the handler's timer could
    // call this again and open a second one.
    saveFailureReported = true;
    const DialogScope dialog(*this);
    showMessageBox(this, tr("Settings"), settingsstore::failureText(settingsstore::lastFailure()),
                   tr("The settings file \"%1\" is kept as it was before. What you change now is "
                      "remembered until "
                      "Pelicorda closes, and saved as soon as the file can be written again.")
                       .arg(QDir::toNativeSeparators(store.fileName())),
                   kButtonsOk, QMessageBox::Ok);
}

void MainWindow::finishNoiseCheck()
{
    const float floor = pipeline->pitchDetector().floorDb();
    // The floor is in dBFS, where 0 is full scale and quieter is more negative: -25 asks the
    // player, while -30 and -45 go straight to the countdown.
    if (floor > -30.0f) {
        qInfo().noquote() << "Noise check before a session: floor" << floor << "dBFS is too noisy";
        int answer = 0;
        {
            // The scope ends with this block, before the countdown starts, because an active
            // dialog keeps the flow paused. Opening it also stops a session that is not idle, so
            // after a No there is nothing left to stop.
            const DialogScope dialog(*this);
            answer =
                showMessageBox(this, tr("Noisy Input"), tr("The input is very noisy"),
                               tr("The background noise is %1 dBFS, so notes may not be heard. Try "
                                  "turning the input gain down, or "
                                  "muting the strings, then press Start again.\n\nStart anyway?")
                                   .arg(qRound(floor)),
                               kButtonsYesNo, QMessageBox::No);
        }
        if (answer != QMessageBox::Yes)
            return;
    }
    sessions->startCountdown();
    updateSessionControls();
    updateWaitingPrompt();
}
