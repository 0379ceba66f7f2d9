// The Help menu's guides: Getting Started (also at the first start), What's New (also after an
// update), the game mode's information and About.

#include "mainwindow/mainwindow.h"

#include "dialogs/aboutdialog.h"
#include "dialogs/gamemodeinfodialog.h"
#include "dialogs/gettingstarteddialog.h"
#include "dialogs/whatsnewdialog.h"
#include "listening/listeningpipeline.h"
#include "mainwindow/inputcontroller.h"
#include "widgets/vumeter.h"

// Shows the guide until it is closed, then stores the choices made in it. The dialog starts from
// the current settings and shows the live input through signals the window passes on, so the
// player can watch the meter while reading.
void MainWindow::onGettingStarted()
{
    const DialogScope scope(*this);
    GettingStartedDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GettingStartedDialog"));
    const bool fretboardBefore = g_appSettings.fretboardView;
    dialog.setDontShowAgain(!g_appSettings.showGettingStarted);
    dialog.setFretboardView(fretboardBefore);
    // Run once before the dialog opens and again after each visit to the settings, where the input
    // may have changed. It may hold the dialog by reference because the dialog outlives every
    // call.
    const auto showInput = [this, &dialog] {
        const bool midi = isMidiInUse();
        dialog.setInput(midi ? QString::fromStdString(g_appSettings.midiDeviceName)
                             : inputs->audioDeviceDescription(),
                        midi);
        // The dialog's meter is new and has missed earlier measurements, so it gets the last one
        // here; later ones arrive through noiseFloorChanged. A floor of -60 dB is passed on as -60
        // and -48.
        const FftAnalyzer& detector = pipeline->pitchDetector();
        if (!midi && detector.isCalibrated())
            dialog.vuMeter()->setFloor(detector.floorDb(), detector.floorDb() + 12.0f);
    };
    showInput();
    // With the dialog as context, the connection ends with it, and no samples reach a meter that
    // is gone.
    connect(this, &MainWindow::inputSamples, &dialog,
            [&dialog](std::span<const float> samples) { dialog.vuMeter()->setSamples(samples); });
    connect(this, &MainWindow::noiseFloorChanged, dialog.vuMeter(), &VuMeter::setFloor);
    // The view chosen in the guide is applied before the settings open, so that they start from
    // it. Afterwards it is read back, since the player may have changed it there.
    connect(&dialog, &GettingStartedDialog::settingsClicked, this, [this, &dialog, showInput] {
        if (dialog.fretboardView() != g_appSettings.fretboardView)
            setFretboardView(dialog.fretboardView());
        openSettings();
        dialog.setFretboardView(g_appSettings.fretboardView);
        showInput();
    });
    dialog.exec();

    // Stored however the dialog was closed, as its result is not looked at. The view is applied
    // only if it differs from the current one.
    g_appSettings.showGettingStarted = !dialog.dontShowAgain();
    if (dialog.fretboardView() != g_appSettings.fretboardView)
        setFretboardView(dialog.fretboardView());
    if (!isMidiInUse())
        startCalibration(); // the player may have moved, or changed the gain
}

// The guide comes at every call until the player ticks the box not to show it again; the Help menu
// opens it regardless.
void MainWindow::offerGettingStarted()
{
    if (g_appSettings.showGettingStarted)
        onGettingStarted();
}

void MainWindow::onWhatsNew()
{
    const DialogScope scope(*this);
    WhatsNewDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WhatsNewDialog"));
    dialog.exec();
}

// The dialog is told the game mode set at this moment; changing the mode later needs a new dialog.
void MainWindow::onGameModeInfo()
{
    const DialogScope scope(*this);
    GameModeInfoDialog dialog(this, g_appSettings.gameMode);
    dialog.setObjectName(QStringLiteral("GameModeInfoDialog"));
    dialog.exec();
}

void MainWindow::onHelpAbout()
{
    const DialogScope scope(*this);
    HelpAboutDialog dialog(updates, this);
    dialog.setObjectName(QStringLiteral("HelpAboutDialog"));
    dialog.exec();
}
