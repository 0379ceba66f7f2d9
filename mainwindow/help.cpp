// The Help menu's guides: Getting Started (also at the first start), What's New (also after an
// update), the game mode's information and About.

#include "mainwindow/mainwindow.h"

#include "dialogs/aboutdialog.h"
#include "dialogs/gamemodeinfodialog.h"
#include "dialogs/gettingstarteddialog.h"
#include "dialogs/whatsnewdialog.h"
#include "listening/listeningpipeline.h"
#include "listening/midiinput.h"
#include "music/note.h"
#include "storage/instruments.h"
#include "practice/inputcontroller.h"
#include "widgets/vumeter.h"
#include "mainwindow/setupinuse.h"

#include <QCoreApplication>

namespace {

// The box of an instrument's beginner's range, named as the boxes are: "G3 to C5".
music::Box beginnerBox(const InstrumentTuning& instrument)
{
    const auto [low, high] = Instruments::beginnerRange(instrument);
    // A free function has no tr(), so the window's translation context is named outright.
    return {QCoreApplication::translate("MainWindow", "%1 to %2")
                .arg(QString::fromStdString(music::noteName(low, 0)),
                     QString::fromStdString(music::noteName(high, 0)))
                .toStdString(),
            low, high, true};
}

} // namespace

void MainWindow::onGettingStarted()
{
    runGettingStarted(false);
}

// Shows the guide and applies its choices once it closes. How it was closed isn't looked at, so
// Escape applies them too. While exec() runs, the connections below keep the dialog in step with
// the input; they capture it by reference and end when it is destroyed.
void MainWindow::runGettingStarted(bool firstRun)
{
    // Declared before the dialog, so it is destroyed after it.
    const DialogScope scope(*this);
    GettingStartedDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GettingStartedDialog"));
    const bool fretboardBefore = appSettings.fretboardView;
    dialog.setDontShowAgain(!appSettings.showGettingStarted);
    dialog.setFretboardView(fretboardBefore);
    dialog.setShowNoteName(appSettings.showQuestionNoteName);
    std::vector<std::pair<int, QString>> named;
    for (const InstrumentTuning& instrument : instruments.all())
        named.emplace_back(instrument.id, QString::fromStdString(instrument.name));
    dialog.setInstruments(named, appSettings.instrumentId, [this](int id) {
        return QString::fromStdString(beginnerBox(instruments.byId(id)).name);
    });
    // Opened again from the Help menu, it leaves the box chosen since alone unless asked.
    dialog.setBeginnerRange(firstRun);
    dialog.setInputKind(inputs->kindInUse());
    const auto showInput = [this, &dialog] {
        const bool midi = isMidiInUse();
        dialog.setInput(midi ? QString::fromStdString(appSettings.midiDeviceName)
                             : inputs->audioDeviceDescription(),
                        midi);
        const FftAnalyzer& detector = pipeline->pitchDetector();
        // Before a calibration there is no measured floor to show; noiseFloorChanged, connected
        // below, brings later ones. A floor of -60 dB sets the meter to -60 and -48.
        if (!midi && detector.isCalibrated())
            dialog.vuMeter()->setFloor(detector.floorDb(), detector.floorDb() + 12.0f);
    };
    showInput();
    connect(this, &MainWindow::inputSamples, &dialog,
            [&dialog](std::span<const float> samples) { dialog.vuMeter()->setSamples(samples); });
    connect(this, &MainWindow::noiseFloorChanged, dialog.vuMeter(), &VuMeter::setFloor);
    connect(&dialog, &GettingStartedDialog::settingsClicked, this, [this, &dialog, showInput] {
        // The dialog's choice is stored before the settings open. Otherwise reading the setting
        // back afterwards would undo a choice made here but not applied yet.
        if (dialog.fretboardView() != appSettings.fretboardView)
            setFretboardView(dialog.fretboardView());
        openSettings();
        dialog.setFretboardView(appSettings.fretboardView);
        showInput();
        dialog.setInputKind(inputs->kindInUse());
    });
    connect(&dialog, &GettingStartedDialog::inputKindChosen, this,
            [this, &dialog, showInput](GettingStartedDialog::Input kind) {
                const bool heard = inputs->chooseKind(kind);
                showInput();
                // Shows the kind really in use, which may differ from the one clicked if that
                // couldn't be chosen.
                dialog.setInputKind(inputs->kindInUse());
                if (!heard && kind == GettingStartedDialog::Input::MidiKeyboard)
                    dialog.showInputNote(tr("No MIDI keyboard is connected: plug one in, then "
                                            "choose it with <b>Settings...</b>"));
            });
    dialog.exec();

    appSettings.showGettingStarted = !dialog.dontShowAgain();
    appSettings.showQuestionNoteName = dialog.showNoteName();
    const bool otherInstrument = dialog.instrument() != appSettings.instrumentId;
    if (otherInstrument) {
        // The instrument changes first, because the beginner's box below is worked out from the
        // current one. That box is assigned after updateBox(), so it is the one that stays.
        changeInstrument(dialog.instrument());
        updateBox();
    }
    if (dialog.beginnerRange())
        appSettings.box = beginnerBox(currentInstrument(instruments, appSettings));
    // A new instrument or box needs the full setup and another question, since the one being asked
    // may lie outside the new range. If neither changed, the question stays and only its prompt is
    // refreshed.
    if (otherInstrument || dialog.beginnerRange()) {
        applyInstrument();
        displayPresetInUse();
        flow->skipQuestion();
    } else {
        applySetup(); // the note's name
        flow->refreshPrompt();
    }
    // Compared with the setting as it is now, not with fretboardBefore: the settings opened from
    // the guide may have changed it meanwhile.
    if (dialog.fretboardView() != appSettings.fretboardView)
        setFretboardView(dialog.fretboardView());
    if (!isMidiInUse())
        startCalibration(); // the player may have moved, or changed the gain
}

void MainWindow::offerGettingStarted()
{
    // Passes true whenever the guide is offered here, not just the first time, so the beginner's
    // range starts out ticked until the player turns the guide off.
    if (appSettings.showGettingStarted)
        runGettingStarted(true);
}

void MainWindow::onWhatsNew()
{
    const DialogScope scope(*this);
    WhatsNewDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WhatsNewDialog"));
    dialog.exec();
}

void MainWindow::onGameModeInfo()
{
    const DialogScope scope(*this);
    GameModeInfoDialog dialog(this, appSettings.gameMode);
    dialog.setObjectName(QStringLiteral("GameModeInfoDialog"));
    dialog.exec();
}

void MainWindow::onHelpAbout()
{
    const DialogScope scope(*this);
    HelpAboutDialog dialog(updates, appSettings, this);
    dialog.setObjectName(QStringLiteral("HelpAboutDialog"));
    dialog.exec();
}
