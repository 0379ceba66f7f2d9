#include "mainwindow/mainwindow.h"

#include "storage/appsettings.h"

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
    buildWidgets();
    setGame(g_appSettings.gameMode);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(kPollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &MainWindow::pollAudio);

    loopTimer = new QTimer(this);
    loopTimer->setInterval(kLoopIntervalMs);
    connect(loopTimer, &QTimer::timeout, this, &MainWindow::runLoop);
    loopTimer->start();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &MainWindow::onApplicationStateChanged);
}

MainWindow::~MainWindow() = default;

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
    layout->addWidget(lblPrompt);
    layout->addStretch(1);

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

void MainWindow::setGame(GameMode mode)
{
    game = makeGame(mode, g_appSettings.gameOptions);
    if (!game)
        game = makeGame(GameMode::RandomNotes, g_appSettings.gameOptions);
}

void MainWindow::setListeningText(const QString& text)
{
    cmdListening->setText(text);
}

void MainWindow::refreshPrompt()
{
    QString text;
    if (calibrating && calibrationClock.isValid())
        text = tr("Checking the background noise... please don't play");
    else if (sessionPhase == SessionPhase::NoiseCheck)
        text = tr("Waiting for quiet...");
    else if (appInactive)
        text = tr("Paused while another app is in use");
    else if (game && game->question())
        text = QString::fromStdString(game->prompt());
    lblPrompt->setText(text);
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
