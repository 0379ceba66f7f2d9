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
    return gameModeUse(appSettings.gameMode).preset;
}

bool MainWindow::boxApplies() const
{
    return !asksWholeInstrument(appSettings.gameMode, appSettings.gameOptions);
}

// Needs both a mode that uses the preset and a fretted instrument, so it can change with either of
// them.
bool MainWindow::fretboardViewApplies() const
{
    return presetApplies() && isFretted(currentInstrument(instruments, appSettings).type);
}

bool MainWindow::scaleMapApplies() const
{
    return appSettings.sessionType == SessionType::Endless &&
           gameModeUse(appSettings.gameMode).scaleMap;
}

// The saved wish alone isn't enough. Where the view doesn't apply the score is shown, but the
// setting stays on and takes effect again with a mode and instrument that suit it.
bool MainWindow::isFretboardView() const
{
    return appSettings.fretboardView && fretboardViewApplies();
}

// Brings the two views, the menu action, the prompt's font and the question flow into agreement
// with the settings. It reads the mode, instrument and key afresh, so it can be called again after
// a change to any of them.
void MainWindow::applyFretboardView()
{
    const bool shown = isFretboardView();
    score->setVisible(!shown);
    fretboard->setVisible(shown);
    if (actionFretboardView) {
        // The tick shows the saved wish even where the view doesn't apply; the action is then
        // ticked but disabled.
        actionFretboardView->setChecked(appSettings.fretboardView);
        actionFretboardView->setEnabled(fretboardViewApplies());
    }
    QFont font = lblPrompt->font();
    font.setWeight(shown ? QFont::Bold : QFont::Normal);
    lblPrompt->setFont(font);
    // Bold text is wider, so the fit comes after the new weight is set.
    fitPromptFont();
    if (!shown) {
        // The flow has to be told that there is no neck, or it would go on with the one it was
        // last given.
        flow->setFretboard(std::nullopt, false);
        return;
    }
    const InstrumentTuning& instrument = currentInstrument(instruments, appSettings);
    const fretboard::Neck neck = fretboard::makeNeck(instrument.strings, instrument.maxFret);
    fretboard->setNeck(neck, appSettings.keyFifths);
    flow->setFretboard(neck, appSettings.nameStrings);
}

void MainWindow::setFretboardView(bool on)
{
    appSettings.fretboardView = on;
    applySetup();
    // Between sessions the question is skipped. During one it is kept and shown again in the new
    // view, so that changing the view doesn't drop a question of the session.
    if (sessions->phase() == SessionPhase::Idle)
        flow->skipQuestion();
    else
        flow->showQuestion();
}

void MainWindow::displayPresetInUse()
{
    const QString colour = palette().color(QPalette::WindowText).name();
    // The href is the name that presetLinkButton looks up. The value is escaped, as a name like
    // "A<B" would otherwise be read as markup, and all three texts go in with one arg() call, so a
    // "%1" inside a name stays as it is.
    auto link = [&](const char* name, const std::string& value) {
        return QStringLiteral(
                   "<a href=\"%1\" style=\"color:%2; text-decoration:none\"><b>%3</b></a>")
            .arg(QLatin1String(name), colour, QString::fromStdString(value).toHtmlEscaped());
    };
    const std::string key = music::keyFromScale(appSettings.scaleType, appSettings.keyFifths);
    lblCurrentPreset->setText(tr("Scale: ") + link("key", key) + QStringLiteral("<b> </b>") +
                              link("scale", music::scaleTypeToString(appSettings.scaleType)) +
                              tr(",  Box: ") + link("box", appSettings.box.name) +
                              tr(",  Instrument: ") +
                              link("instrument", currentInstrument(instruments, appSettings).name));
}

// Turns the href of a link in the preset line into the button for the same command. The result is
// null for an unknown link, and also for a known one whose button isn't in setupButtons, so
// callers have to check it.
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
    // value() gives null for a name that isn't there and the result is used at once, so these
    // buttons and cmdBox must be in setupButtons before the first call. The menu actions further
    // down may be absent.
    for (const char* name : {"cmdKey", "cmdScale", "cmdPresets"})
        setupButtons.value(QLatin1String(name))->setEnabled(preset);
    setupButtons.value(QStringLiteral("cmdBox"))->setEnabled(box);
    // The box has a rule of its own: with preset true and box false, actionKey is enabled while
    // actionBox is not.
    for (const char* name : {"actionKey", "actionScale", "actionPresets", "actionBox"}) {
        if (auto* action = findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(qstrcmp(name, "actionBox") == 0 ? box : preset);
    }
}

// The box is looked up under the current key, scale and instrument, so the caller sets those
// first. Called too early, it would bring back a box of the setup being left.
void MainWindow::updateBox()
{
    appSettings.box = presets->getMruBox(currentPresetKey(appSettings));
}

void MainWindow::ensurePresetIsSaved()
{
    // Added first, so that there is an entry for the timestamp to go to.
    presets->addBox(currentPresetKey(appSettings), appSettings.box);
    presets->updateTimestamp(currentPresetKey(appSettings), appSettings.box);
}

// Moves only the id and the input. The caller still has to see to the box and then call
// applyInstrument for the view and the detection range.
void MainWindow::changeInstrument(int id)
{
    if (id == appSettings.instrumentId)
        return;
    // The input in use stays with the instrument left, unless it has one of its own.
    if (instruments.find(appSettings.instrumentId))
        inputs->rememberFor(appSettings.instrumentId);
    // The id changes between the two steps: the input is remembered for the old instrument before
    // it, and the new one's is applied after it. An old instrument that has been deleted gets
    // nothing remembered.
    appSettings.instrumentId = id;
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
    dialog.setFifths(appSettings.keyFifths);
    if (dialog.exec() == QDialog::Accepted) {
        // Boxes are kept by key, so only a real change of key fetches another. Accepting the same
        // key leaves the chosen box alone.
        if (dialog.fifths() != appSettings.keyFifths) {
            appSettings.keyFifths = dialog.fifths();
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
    Boxes dialog(*this, *presets, currentPresetKey(appSettings),
                 currentInstrument(instruments, appSettings), appSettings.box, this);
    dialog.setObjectName(QStringLiteral("BoxesDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        // The box comes straight from the dialog, so updateBox isn't called here; it could replace
        // the choice with another.
        appSettings.box = dialog.getSelectedBox();
        displayPresetInUse();
        applySetup();
        flow->skipQuestion();
    }
}

// The dialog works on the same list of instruments that the window uses, so the one in use may be
// edited or deleted as well as swapped. The state before is kept and compared afterwards, whether
// the dialog was accepted or not.
void MainWindow::onInstrumentClicked()
{
    const int before = appSettings.instrumentId;
    // A copy on purpose: currentInstrument returns a reference, which could show the edited layout
    // after the dialog and leave nothing to compare.
    const InstrumentTuning layoutBefore = currentInstrument(instruments, appSettings);
    const auto inputBefore = instrumentinputs::get(store, before);
    const DialogScope scope(*this);
    InstrumentsDialog dialog(*this, instruments, before, *presets, this);
    dialog.setObjectName(QStringLiteral("InstrumentsDialog"));
    bool selectionChanged = false;
    if (dialog.exec() == QDialog::Accepted) {
        selectionChanged = dialog.selectedInstrumentId() != before;
        changeInstrument(dialog.selectedInstrumentId());
        flow->skipQuestion();
    }
    if (!instruments.find(appSettings.instrumentId)) {
        // The instrument in use was deleted: back to the guitar and its input.
        appSettings.instrumentId = 0;
        inputs->applyForInstrument(appSettings.instrumentId);
        updateBox();
        flow->skipQuestion();
    } else if (selectionChanged ||
               (appSettings.instrumentId == before &&
                Instruments::layoutDiffers(layoutBefore,
                                           currentInstrument(instruments, appSettings)))) {
        // Reached when another instrument was picked, or when the same one came back with a
        // different layout, since its box may no longer fit. An edit that layoutDiffers doesn't
        // count keeps the box.
        updateBox();
        flow->skipQuestion();
    }
    // The editor may have given the instrument in use another input: it takes effect now.
    if (appSettings.instrumentId == before && instrumentinputs::get(store, before) != inputBefore)
        inputs->applyForInstrument(appSettings.instrumentId);
    // Runs on every path, even after Cancel, so that the view and detection range match the list
    // as the dialog left it.
    applyInstrument();
    displayPresetInUse();
}

void MainWindow::onScaleClicked()
{
    const DialogScope scope(*this);
    ScaleDialog dialog(appSettings.scaleType, appSettings.keyFifths, appSettings.keepTonic, this);
    dialog.setObjectName(QStringLiteral("ScaleDialog"));
    if (dialog.exec() == QDialog::Accepted) {
        // Compared before the settings are overwritten; afterwards both sides would be equal and
        // the box would never be refreshed.
        const bool changed = dialog.scale() != appSettings.scaleType ||
                             dialog.keySignature() != appSettings.keyFifths;
        appSettings.scaleType = dialog.scale();
        appSettings.keyFifths = dialog.keySignature();
        // If the dialog didn't show the choice of tonic, the saved one stays as it was.
        if (dialog.wasTonicChoiceShown())
            appSettings.keepTonic = dialog.keepsTonic();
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
        // Accepting with nothing selected changes nothing.
        if (const auto chosen = dialog.getSelectedPreset()) {
            appSettings.keyFifths = chosen->key.keySignature;
            appSettings.scaleType = chosen->key.scale;
            // A call rather than a plain assignment, so that the input follows the instrument. The
            // box comes from the preset itself, which is why updateBox isn't needed.
            changeInstrument(chosen->key.instrument);
            appSettings.box = chosen->box;
            presets->updateTimestamp(chosen->key, chosen->box);
            displayPresetInUse();
            applyInstrument();
            flow->skipQuestion();
        }
    }
}

void MainWindow::populateMelodyCombo()
{
    // An empty id stands for Random, just as an empty melodyTune does in the settings.
    std::vector<std::pair<QString, QString>> tunes{{QString(), tr("Random")}};
    const auto library = melodies::all(store);
    for (const Melody& melody : library)
        tunes.emplace_back(QString::fromStdString(melody.id),
                           QString::fromStdString(melodies::displayName(melody)));
    const QString chosen = QString::fromStdString(appSettings.gameOptions.melodyTune);
    // A tune gone from the library is Random again.
    if (modePages[static_cast<int>(GameMode::Melodies)]->setTunes(tunes, chosen) != chosen)
        appSettings.gameOptions.melodyTune.clear();
    flow->setMelodies(library);
}

void MainWindow::onMelodiesClicked()
{
    startNotePlayer(); // for the preview
    MelodiesDialog dialog(store, player.get(), appSettings.gameOptions.melodyTune, this);
    dialog.setVolume(appSettings.soundEffectVolume);
    dialog.setInstrument(currentInstrument(instruments, appSettings));
    dialog.setObjectName(QStringLiteral("MelodiesDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    bool accepted = false;
    {
        const DialogScope scope(*this);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            appSettings.gameOptions.melodyTune = dialog.selectedId();
        // This and setGame run after Cancel too, so the combo and the flow have the library as it
        // is after the dialog. A new choice has to be in the settings by now, because
        // populateMelodyCombo reads it from there and clears it if the tune is gone.
        populateMelodyCombo();
        flow->setGame(appSettings.gameMode, appSettings.gameOptions);
        flow->clearQuestionDisplay();
    }
    // Accepting from another mode moves the player to the one that plays tunes. That is done
    // through the combo, after the dialog's scope has ended.
    if (accepted && appSettings.gameMode != modePlayingTunes())
        cboGameMode->setCurrentIndex(cboGameMode->findData(static_cast<int>(modePlayingTunes())));
}
