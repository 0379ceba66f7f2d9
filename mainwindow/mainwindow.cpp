#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "mainwindow/windowplacement.h"
#include "resources/resources.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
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

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , capture(AudioCapture::kSampleRate)
    , analyzer(kFrameSize)
    , analysisBuffer(kFrameSize, 0.0f)
{
    setWindowTitle(QStringLiteral("Pelicorda"));
    buildWidgets();
    buildMenus();
    recordButtonIcons();
    startNotePlayer();
    restoreGeometry(QSettings().value(QLatin1String(kGeometryKey)).toByteArray());
    onWayland = QGuiApplication::platformName() == QLatin1String("wayland");
    if (onWayland) {
        normalSize = QSettings().value(QLatin1String(kNormalSizeKey)).toSize().expandedTo(minimumSize());
        resize(normalSize);
        sizeTimer = new QTimer(this);
        sizeTimer->setSingleShot(true);
        sizeTimer->setInterval(kSizeSettleMs);
        connect(sizeTimer, &QTimer::timeout, this, [this] {
            if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                normalSize = size();
        });
    }
    detectColourTheme();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &MainWindow::onApplicationStateChanged);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &MainWindow::pollAudio);
    setGame(g_appSettings.gameMode);

    wrongChordTimer = new QTimer(this);
    wrongChordTimer->setSingleShot(true);
    connect(wrongChordTimer, &QTimer::timeout, this, [this] { playWrongChord(wrongChordNote); });

    loopTimer = new QTimer(this);
    loopTimer->setInterval(kLoopIntervalMs);
    connect(loopTimer, &QTimer::timeout, this, &MainWindow::runLoop);
    loopTimer->start();
    updateMenuActions();
}

MainWindow::~MainWindow()
{
    if (playerLoader.joinable())
        playerLoader.join();
}

void MainWindow::startNotePlayer()
{
    // Decoding the piano's samples takes a while: the window does not wait for it, and the
    // player stays silent until it is ready.
    resources::registerSoundFont();
    playerLoader = std::thread([this] { player.init(resources::kSoundFont, NotePlayer::kDefaultSampleRate); });
}

void MainWindow::settingsRestore()
{
    qDebug().noquote() << "platformname = " + QGuiApplication::platformName();
    QSettings store;
    readAppSettings(store, g_appSettings);
    // Key, scale, instrument and box come from the most recent preset; until presets are
    // kept, the defaults stand.
    g_appSettings.keyFifths = 0;
    g_appSettings.instrumentId = 0;
    g_appSettings.scaleType = music::ScaleType::Major;
    g_appSettings.box = defaultBox();
    g_appSettings.configDir = QFileInfo(store.fileName()).absolutePath().toStdString() + "/";
    qDebug().noquote() << "Config dir = " + QString::fromStdString(g_appSettings.configDir);

    score->setInstrument(currentInstrument());
    resetDetectionRange();
    showSetupLine();

    capture.reopenAudioStream(g_appSettings.audioDeviceName);
    adoptLooseAudioMatch();
    setListeningText(tr("  Listening to %1").arg(audioDeviceDescription()));
    restoreOptionControls();
    setGame(g_appSettings.gameMode);
    updateMenuActions();
    restoreWindowPosition(store);
}

void MainWindow::restoreWindowPosition(const QSettings& store)
{
    // Wayland does not let a window choose its place.
    if (QGuiApplication::platformName().contains(QLatin1String("wayland"), Qt::CaseInsensitive))
        return;
    std::optional<QPoint> saved;
    bool xOk = false, yOk = false;
    const int x = store.value(QLatin1String(kWindowXKey)).toInt(&xOk);
    const int y = store.value(QLatin1String(kWindowYKey)).toInt(&yOk);
    if (xOk && yOk)
        saved = QPoint(x, y);
    QList<QRect> available;
    int primary = 0;
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        available << screens[i]->availableGeometry();
        if (screens[i] == QGuiApplication::primaryScreen())
            primary = i;
    }
    move(placeWindow(size(), saved, available, primary));
}

void MainWindow::settingsSave()
{
    QSettings store;
    store.setValue(QLatin1String(kWindowXKey), frameGeometry().x());
    store.setValue(QLatin1String(kWindowYKey), frameGeometry().y());
    writeAppSettings(store, g_appSettings);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (verboseDiagnostics)
        setVerboseDiagnostics(false);
    if (!restartRequested)
        settingsSave();
    if (onWayland) {
        const bool plain = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        if (sizeTimer->isActive() && plain)
            normalSize = size();
        QSettings().setValue(QLatin1String(kNormalSizeKey), normalSize);
    }
    QSettings().setValue(QLatin1String(kGeometryKey), saveGeometry());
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
        if ((old & big) && !(windowState() & big) && normalSize.isValid())
            QTimer::singleShot(0, this, [this] { resize(normalSize); });
    }
    if (event->type() == QEvent::PaletteChange && lblCurrentPreset) {
        applyIconTint();
        showSetupLine();
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblPrompt && event->type() == QEvent::Resize)
        fitPromptFont();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setListeningText(const QString& text)
{
    cmdListening->setText(text);
}

void MainWindow::setDialogActive(bool active)
{
    if (active && sessionPhase != SessionPhase::Idle) {
        // A dialog during a session ends it without a score.
        sessionPhase = SessionPhase::Idle;
        game->reset();
        clearQuestionDisplay();
        updateMenuActions();
    }
    dialogActive = active;
    analyzer.setFloorFrozen(dialogActive || appInactive);
}

void MainWindow::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool inactive = state != Qt::ApplicationActive;
    if (inactive == appInactive)
        return;
    appInactive = inactive;
    analyzer.setFloorFrozen(dialogActive || appInactive);
    if (appInactive) {
        if (sessionPhase != SessionPhase::Idle) {
            sessionPhase = SessionPhase::Idle;
            game->reset();
            clearQuestionDisplay();
            updateMenuActions();
        }
        stopSounds();
        clearNoteDisplay();
    }
    refreshPrompt();
}

void MainWindow::finishNoiseCheck()
{
    const float floor = analyzer.floorDb();
    if (floor > -30.0f) {
        qInfo().noquote() << "Noise check before a session: floor" << floor << "dBFS is too noisy";
        setDialogActive(true);
        const int answer = showMessageBox(
            this, tr("Noisy Input"), tr("The input is very noisy"),
            tr("The background noise is %1 dBFS, so notes may not be heard. Try turning the input gain down, or "
               "muting the strings, then press Start again.\n\nStart anyway?")
                .arg(qRound(floor)),
            kButtonsYesNo, QMessageBox::No);
        analyzer.setFloorFrozen(appInactive);
        dialogActive = false;
        if (answer != QMessageBox::Yes)
            return;
    }
    sessionPhase = SessionPhase::Countdown;
    refreshPrompt();
}
