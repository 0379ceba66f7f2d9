#include "mainwindow/mainwindow.h"

#include "resources/resources.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"
#include "widgets/scorewidget.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , capture(AudioCapture::kSampleRate)
    , analyzer(kFrameSize)
    , analysisBuffer(kFrameSize, 0.0f)
{
    setWindowTitle(QStringLiteral("Pelicorda"));
    // Without a colour-scheme hint in this Qt, the palette's window colour tells light from dark.
    theme = palette().color(QPalette::Window).lightness() < 128 ? ColourTheme::Dark : ColourTheme::Light;
    buildWidgets();
    setGame(g_appSettings.gameMode);

    wrongChordTimer = new QTimer(this);
    wrongChordTimer->setSingleShot(true);
    connect(wrongChordTimer, &QTimer::timeout, this, [this] { playWrongChord(wrongChordNote); });

    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &MainWindow::pollAudio);

    loopTimer = new QTimer(this);
    loopTimer->setInterval(kLoopIntervalMs);
    connect(loopTimer, &QTimer::timeout, this, &MainWindow::runLoop);
    loopTimer->start();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &MainWindow::onApplicationStateChanged);
    startNotePlayer();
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

void MainWindow::buildWidgets()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    lblPrompt = new QLabel(central);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setAlignment(Qt::AlignCenter);
    QFont promptFont = font();
    promptFont.setPointSizeF(promptFont.pointSizeF() * 2.0);
    lblPrompt->setFont(promptFont);
    promptBaseSize = promptFont.pointSizeF();
    layout->addWidget(lblPrompt);

    score = new ScoreWidget(central);
    score->setObjectName(QStringLiteral("score"));
    score->setInstrument(currentInstrument());
    layout->addWidget(score, 1);

    auto* noteRow = new QHBoxLayout;
    lblNoteName = new QLabel(central);
    lblNoteName->setObjectName(QStringLiteral("lblNoteName"));
    lblNoteName->setTextFormat(Qt::RichText);
    lblOctave = new QLabel(central);
    lblOctave->setObjectName(QStringLiteral("lblOctave"));
    lblTuningFeedback = new QLabel(central);
    lblTuningFeedback->setObjectName(QStringLiteral("lblTuningFeedback"));
    noteRow->addWidget(lblNoteName);
    noteRow->addWidget(lblOctave);
    noteRow->addStretch(1);
    noteRow->addWidget(lblTuningFeedback);
    layout->addLayout(noteRow);
    setCentralWidget(central);

    cmdListening = new QPushButton(this);
    cmdListening->setObjectName(QStringLiteral("cmdListening"));
    cmdListening->setFlat(true);
    statusBar()->addWidget(cmdListening);
    resize(900, 600);
}

void MainWindow::settingsRestore()
{
    qDebug().noquote() << "platformname = " + QGuiApplication::platformName();
    QSettings store;
    readAppSettings(store, g_appSettings);
    g_appSettings.box = defaultBox();
    g_appSettings.configDir = QFileInfo(store.fileName()).absolutePath().toStdString() + "/";
    qDebug().noquote() << "Config dir = " + QString::fromStdString(g_appSettings.configDir);
    resetDetectionRange();

    score->setInstrument(currentInstrument());
    capture.reopenAudioStream(g_appSettings.audioDeviceName);
    adoptLooseAudioMatch();
    setListeningText(tr("  Listening to %1").arg(audioDeviceDescription()));
    setGame(g_appSettings.gameMode);
}

void MainWindow::settingsSave()
{
    QSettings store;
    writeAppSettings(store, g_appSettings);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!restartRequested)
        settingsSave();
    QMainWindow::closeEvent(event);
}

void MainWindow::setListeningText(const QString& text)
{
    cmdListening->setText(text);
}

void MainWindow::setDialogActive(bool active)
{
    dialogActive = active;
    analyzer.setFloorFrozen(dialogActive || appInactive);
    if (active && sessionPhase != SessionPhase::Idle)
        sessionPhase = SessionPhase::Idle;
}

void MainWindow::onApplicationStateChanged(Qt::ApplicationState state)
{
    appInactive = state != Qt::ApplicationActive;
    analyzer.setFloorFrozen(dialogActive || appInactive);
    if (appInactive && sessionPhase != SessionPhase::Idle)
        sessionPhase = SessionPhase::Idle;
    refreshPrompt();
}

void MainWindow::finishNoiseCheck()
{
    const float floor = analyzer.floorDb();
    if (floor > -30.0f) {
        qInfo().noquote() << "Noise check before a session: floor" << floor << "dBFS is too noisy";
        setDialogActive(true);
        QMessageBox box(QMessageBox::Question, tr("Noisy Input"), tr("The input is very noisy"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setInformativeText(
            tr("The background noise is %1 dBFS, so notes may not be heard. Try turning the input "
               "gain down, or muting the strings, then press Start again.\n\nStart anyway?")
                .arg(qRound(floor)));
        box.setDefaultButton(QMessageBox::No);
        const bool startAnyway = box.exec() == QMessageBox::Yes;
        analyzer.setFloorFrozen(appInactive);
        dialogActive = false;
        if (!startAnyway)
            return;
    }
    sessionPhase = SessionPhase::Countdown;
    refreshPrompt();
}
