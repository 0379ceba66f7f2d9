// The window's tool dialogs, opened under the dialog protocol: while one is open no session
// runs and nothing is judged, and the noise floor stands still.

#include "mainwindow/mainwindow.h"

#include "dialogs/midiplayer.h"
#include "dialogs/optionsdialog.h"
#include "dialogs/progressdialog.h"
#include "music/fretboard.h"
#include "music/scale.h"
#include "platform/updatechecker.h"
#include "practice/inputcontroller.h"
#include "mainwindow/virtualkeyboardwindow.h"
#include "dialogs/tunerdialog.h"
#include "practice/answerrecorder.h"
#include "listening/midiport.h"
#include "listening/listeningpipeline.h"
#include "storage/appsettings.h"
#include "storage/instrumentinputs.h"
#include "storage/instruments.h"
#include "mainwindow/setupinuse.h"

#include <QPointer>

void MainWindow::openProgress()
{
    const DialogScope scope(*this);
    recorder->flush(); // the latest answer is shown too
    std::map<int, QString> names;
    for (const InstrumentTuning& instrument : instruments.all())
        names[instrument.id] = QString::fromStdString(instrument.name);
    ProgressDialog dialog(*answers, names, static_cast<int>(appSettings.gameMode),
                          appSettings.instrumentId, this);
    dialog.setObjectName(QStringLiteral("ProgressDialog"));
    dialog.setOwnFiles(ownFiles());
    // A fretted instrument's notes are shown on its neck, in the box in use for the one played.
    std::map<int, fretboard::Neck> necks;
    for (const InstrumentTuning& instrument : instruments.all())
        if (isFretted(instrument.type))
            necks[instrument.id] = fretboard::makeNeck(instrument.strings, instrument.maxFret);
    if (const auto played = necks.find(appSettings.instrumentId); played != necks.end()) {
        const auto notes =
            music::scaleNotesInRange(appSettings.scaleType, appSettings.keyFifths,
                                     appSettings.box.fromNote, appSettings.box.toNote);
        if (const auto frets = fretboard::boxFrets(played->second, notes))
            dialog.setBox(played->first, *frets);
    }
    dialog.setNecks(std::move(necks));
    dialog.exec();
    loadPastAnswers(); // the history may have been cleared
}

void MainWindow::openTuner()
{
    auto* tuner = new TunerDialog(pitches, this);
    tuner->setObjectName(QStringLiteral("TunerDialog"));
    tuner->setAttribute(Qt::WA_DeleteOnClose);
    tuner->setWindowModality(Qt::ApplicationModal);
    // Open beside the window until it closes, so the protocol ends with it, not with this call.
    const bool wasActive = dialogActive;
    setDialogActive(true);
    connect(tuner, &QDialog::finished, this, [this, wasActive] { setDialogActive(wasActive); });
    tuner->open();
}

void MainWindow::midiPlayer()
{
    const DialogScope scope(*this);
    {
        MidiPlayer dialog({appSettings.midiPlayer, appSettings.midiDeviceName,
                           appSettings.keyFifths, appSettings.scaleType,
                           appSettings.gameOptions.chordMajorDominant},
                          inputs->lendPort(), this);
        dialog.setObjectName(QStringLiteral("MidiPlayer"));
        keyboardWindow->allowKeysIn(&dialog);
        dialog.exec();
        keyboardWindow->disallowKeysIn(&dialog);
        // The player's choices are kept for its next opening.
        appSettings.midiPlayer = dialog.choices();
    }
    inputs->takePortBack();
    updateMenuActions();
}

void MainWindow::openSettings()
{
    const InstrumentInput before = inputs->chosenInput();
    const DialogScope scope(*this);
    QPointer<OptionsDialog> dialog = new OptionsDialog(
        appSettings, [this] { return inputs->deviceLists(); }, this);
    dialog->setObjectName(QStringLiteral("OptionsDialog"));
    dialog->setStoredInput(before);
    dialog->setUpdateChecker(updates);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const InstrumentInput chosen = dialog ? dialog->chosenInput() : before;
    // The dialog edited a copy: what it hands back on OK takes effect now.
    if (accepted && dialog)
        appSettings = dialog->settings();
    delete dialog;
    if (accepted) {
        // The dialog stored the devices shown; the controller connects the one chosen.
        if (!inputs->choose(chosen, before, currentInstrument(instruments, appSettings).id))
            reportMissingMidiDevice(chosen.device);
        applySetup();
        flow->setOptions(appSettings.gameOptions);
        displayPresetInUse();
        resetDetectionRange();
        updateMenuActions();
    }
}
