// The current setup: a key, a scale, an instrument and a box, shown as a line of links; the
// commands that change them; and which of them apply to the mode.

#include "mainwindow/mainwindow.h"

#include "modepages/modeoptionspage.h"

#include "games/modeuse.h"
#include "practice/sessioncontroller.h"

#include "dialogs/boxesdialog.h"
#include "dialogs/instrumentsdialog.h"
#include "dialogs/melodiesdialog.h"
#include "dialogs/keydialog.h"
#include "dialogs/presetsdialog.h"
#include "dialogs/scaledialog.h"
#include "storage/appsettings.h"
#include "practice/inputcontroller.h"
#include "storage/instrumentinputs.h"
#include "storage/instruments.h"
#include "storage/melodies.h"
#include "storage/preset.h"
#include "widgets/fretboardwidget.h"
#include "widgets/scorewidget.h"
#include "mainwindow/setupinuse.h"

#include <QComboBox>
#include <QAction>

#include <algorithm>
#include <QLabel>
#include <QPushButton>

namespace {

} // namespace

bool MainWindow::presetApplies() const
{
    return gameModeUse(g_appSettings.gameMode).preset;
}

bool MainWindow::boxApplies() const
{
    return !asksWholeInstrument(g_appSettings.gameMode, g_appSettings.gameOptions);
}

bool MainWindow::fretboardViewApplies() const
{
    return presetApplies() && isFretted(currentInstrument().type);
}

bool MainWindow::scaleMapApplies() const
{
    return g_appSettings.sessionType == SessionType::Endless &&
           gameModeUse(g_appSettings.gameMode).scaleMap;
}

bool MainWindow::isFretboardView() const
{
    return g_appSettings.fretboardView && fretboardViewApplies();
}

void MainWindow::applyFretboardView()
{
    const bool shown = isFretboardView();
    score->setVisible(!shown);
    fretboard->setVisible(shown);
    if (actionFretboardView) {
        actionFretboardView->setChecked(g_appSettings.fretboardView);
        actionFretboardView->setEnabled(fretboardViewApplies());
    }
    QFont font = lblPrompt->font();
    font.setWeight(shown ? QFont::Bold : QFont::Normal);
    lblPrompt->setFont(font);
    fitPromptFont();
    if (!shown) {
        flow->setFretboard(std::nullopt, false);
        return;
    }
    const InstrumentTuning& instrument = currentInstrument();
    const fretboard::Neck neck = fretboard::makeNeck(instrument.strings, instrument.maxFret);
    fretboard->setNeck(neck, g_appSettings.keyFifths);
    flow->setFretboard(neck, g_appSettings.nameStrings);
}

void MainWindow::setFretboardView(bool on)
{
    g_appSettings.fretboardView = on;
    applySetup();
    if (sessions->phase() == SessionPhase::Idle)
        flow->skipQuestion();
    else
        flow->showQuestion();
}

void MainWindow::displayPresetInUse()
{
    const QString colour = palette().color(QPalette::WindowText).name();
    auto link = [&](const char* name, const std::string& value) {
        return QStringLiteral(
                   "<a href=\"%1\" style=\"color:%2; text-decoration:none\"><b>%3</b></a>")
            .arg(QLatin1String(name), colour, QString::fromStdString(value).toHtmlEscaped());
    };
    const std::string key = music::keyFromScale(g_appSettings.scaleType, g_appSettings.keyFifths);
    lblCurrentPreset->setText(tr("Scale: ") + link("key", key) + QStringLiteral("<b> </b>") +
                              link("scale", music::scaleTypeToString(g_appSettings.scaleType)) +
                              tr(",  Box: ") + link("box", g_appSettings.box.name) +
                              tr(",  Instrument: ") + link("instrument", currentInstrument().name));
}

QPushButton* MainWindow::presetLinkButton(const QString& link) const
{
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("key"), QStringLiteral("cmdKey")},
        {QStringLiteral("scale"), QStringLiteral("cmdScale")},
        {QStringLiteral("box"), QStringLiteral("cmdBox")},
        {QStringLiteral("instrument"), QStringLiteral("cmdInstrument")}};
    return buttons.contains(link) ? setupButtons.value(buttons.value(link)) : nullptr;
}

void MainWindow::updatePresetControls()
{
    const bool preset = presetApplies();
    lblCurrentPreset->setVisible(preset);
    const bool box = boxApplies();
    for (const char* name : {"cmdKey", "cmdScale", "cmdPresets"})
        setupButtons.value(QLatin1String(name))->setEnabled(preset);
    setupButtons.value(QStringLiteral("cmdBox"))->setEnabled(box);
    for (const char* name : {"actionKey", "actionScale", "actionPresets", "actionBox"}) {
        if (auto* action = findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(qstrcmp(name, "actionBox") == 0 ? box : preset);
    }
}

void MainWindow::updateBox()
{
    g_appSettings.box = presets->getMruBox(currentPresetKey());
}

void MainWindow::ensurePresetIsSaved()
{
    presets->addBox(currentPresetKey(), g_appSettings.box);
    presets->updateTimestamp(currentPresetKey(), g_appSettings.box);
}

void MainWindow::changeInstrument(int id)
{
    if (id == g_appSettings.instrumentId)
        return;
    // The input in use stays with the instrument left, unless it has one of its own.
    if (appInstruments().find(g_appSettings.instrumentId))
        inputs->rememberFor(g_appSettings.instrumentId);
    g_appSettings.instrumentId = id;
    inputs->applyForInstrument(id);
}

void MainWindow::applyInstrument()
{
    applySetup();
    resetDetectionRange();
}

void MainWindow::onKeyClicked()
{
    const DialogScope scope(*this);
    KeyDialog dialog(this);
    dialog.setObjectName(QStringLiteral("KeyDialog"));
    dialog.setFifths(g_appSettings.keyFifths);
    if (dialog.exec() == QDialog::Accepted) {
        if (dialog.fifths() != g_appSettings.keyFifths) {
            g_appSettings.keyFifths = dialog.fifths();
            updateBox();
        }
        applySetup();
        flow->skipQuestion();
        displayPresetInUse();
    }
}

void MainWindow::onBoxClicked()
{
    const DialogScope scope(*this);
    Boxes dialog(*this, *presets, currentPresetKey(), currentInstrument(), g_appSettings.box, this);
    dialog.setObjectName(QStringLiteral("BoxesDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        g_appSettings.box = dialog.getSelectedBox();
        displayPresetInUse();
        applySetup();
        flow->skipQuestion();
    }
}

void MainWindow::onInstrumentClicked()
{
    const int before = g_appSettings.instrumentId;
    const InstrumentTuning layoutBefore = currentInstrument();
    const auto inputBefore = instrumentinputs::get(before);
    const DialogScope scope(*this);
    InstrumentsDialog dialog(*this, before, *presets, this);
    dialog.setObjectName(QStringLiteral("InstrumentsDialog"));
    bool selectionChanged = false;
    if (dialog.exec() == QDialog::Accepted) {
        selectionChanged = dialog.selectedInstrumentId() != before;
        changeInstrument(dialog.selectedInstrumentId());
        flow->skipQuestion();
    }
    if (!appInstruments().find(g_appSettings.instrumentId)) {
        // The instrument in use was deleted: back to the guitar and its input.
        g_appSettings.instrumentId = 0;
        inputs->applyForInstrument(g_appSettings.instrumentId);
        updateBox();
        flow->skipQuestion();
    } else if (selectionChanged ||
               (g_appSettings.instrumentId == before &&
                Instruments::layoutDiffers(layoutBefore, currentInstrument()))) {
        updateBox();
        flow->skipQuestion();
    }
    // The editor may have given the instrument in use another input: it takes effect now.
    if (g_appSettings.instrumentId == before && instrumentinputs::get(before) != inputBefore)
        inputs->applyForInstrument(g_appSettings.instrumentId);
    applyInstrument();
    displayPresetInUse();
}

void MainWindow::onScaleClicked()
{
    const DialogScope scope(*this);
    ScaleDialog dialog(g_appSettings.scaleType, g_appSettings.keyFifths, g_appSettings.keepTonic,
                       this);
    dialog.setObjectName(QStringLiteral("ScaleDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        const bool changed = dialog.scale() != g_appSettings.scaleType ||
                             dialog.keySignature() != g_appSettings.keyFifths;
        g_appSettings.scaleType = dialog.scale();
        g_appSettings.keyFifths = dialog.keySignature();
        if (dialog.wasTonicChoiceShown())
            g_appSettings.keepTonic = dialog.keepsTonic();
        if (changed)
            updateBox();
        applySetup();
        flow->skipQuestion();
        displayPresetInUse();
    }
}

void MainWindow::onPresetsClicked()
{
    const DialogScope scope(*this);
    Presets dialog(this, *presets);
    dialog.setObjectName(QStringLiteral("PresetsDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        if (const auto chosen = dialog.getSelectedPreset()) {
            g_appSettings.keyFifths = chosen->key.keySignature;
            g_appSettings.scaleType = chosen->key.scale;
            changeInstrument(chosen->key.instrument);
            g_appSettings.box = chosen->box;
            presets->updateTimestamp(chosen->key, chosen->box);
            displayPresetInUse();
            applyInstrument();
            flow->skipQuestion();
        }
    }
}

void MainWindow::populateMelodyCombo()
{
    std::vector<std::pair<QString, QString>> tunes{{QString(), tr("Random")}};
    const auto library = melodies::all();
    for (const Melody& melody : library)
        tunes.emplace_back(QString::fromStdString(melody.id),
                           QString::fromStdString(melodies::displayName(melody)));
    const QString chosen = QString::fromStdString(g_appSettings.gameOptions.melodyTune);
    // A tune gone from the library is Random again.
    if (modePages[static_cast<int>(GameMode::Melodies)]->setTunes(tunes, chosen) != chosen)
        g_appSettings.gameOptions.melodyTune.clear();
    flow->setMelodies(library);
}

void MainWindow::onMelodiesClicked()
{
    startNotePlayer(); // for the preview
    MelodiesDialog dialog(player.get(), g_appSettings.gameOptions.melodyTune, this);
    dialog.setVolume(g_appSettings.soundEffectVolume);
    dialog.setInstrument(currentInstrument());
    dialog.setObjectName(QStringLiteral("MelodiesDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    bool accepted = false;
    {
        const DialogScope scope(*this);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            g_appSettings.gameOptions.melodyTune = dialog.selectedId();
        populateMelodyCombo();
        flow->setGame(g_appSettings.gameMode, g_appSettings.gameOptions);
        flow->clearQuestionDisplay();
    }
    if (accepted && g_appSettings.gameMode != modePlayingTunes())
        cboGameMode->setCurrentIndex(cboGameMode->findData(static_cast<int>(modePlayingTunes())));
}
