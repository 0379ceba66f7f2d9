/*
 * Builds the settings dialog one tab at a time, fills the controls from a private copy of the
 * settings, and writes them back into that copy when OK is pressed. The constructor creates every
 * tab before it restores values, because restoring touches widgets on nearly all of them. Device
 * lists come from a callback that is asked again whenever a list is rebuilt, and a combo entry's
 * data holds the plain device name while its text may carry a note. MIDI detection and the update
 * check report back through signals that refresh the controls. Cancel leaves the copy as it was
 * given.
 */
#include "dialogs/optionsdialog.h"

#include "listening/mididetector.h"
#include "platform/updatechecker.h"
#include "storage/appsettings.h"
#include "storage/version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object name lets findChild reach the box. An empty tip, the default, means no tooltip is
// shown. The parent owns the box.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, const QString& tip = {})
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    return box;
}

QLabel* wrappedLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Works on a copy of the settings, so nothing the user clicks reaches the caller's record. The
// detector is a child of the dialog and goes away with it.
OptionsDialog::OptionsDialog(const AppSettings& current, ListDevices devices, QWidget* parent)
    : QDialog(parent), edited(current), listDevicesNow(std::move(devices)),
      detector(new MidiDetector(this))
{
    setWindowTitle(tr("Pelicorda - Settings"));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    tabs->addTab(buildSignalInTab(), tr("Signal In"));
    tabs->addTab(buildAudioOutTab(), tr("Audio Out"));
    tabs->addTab(buildGuitarTab(), tr("Guitar"));
    tabs->addTab(buildMiscellaneousTab(), tr("Miscellaneous"));
    tabs->addTab(buildUpdatesTab(), tr("Updates"));
    // Outside a Wayland session this tab is never built and chkXWayland stays null, so code that
    // uses that box has to test it first.
    if (isWaylandSession())
        tabs->addTab(buildWaylandTab(), tr("Wayland"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The port number passed along is ignored: the device is looked up by the detector's port
    // value among the combo's data. The list is rebuilt before the lookup, so a device that
    // appeared during the wait can be found. Setting the index from code doesn't emit activated,
    // so the MIDI button has to be checked here explicitly.
    connect(detector, &MidiDetector::detected, this, [this](int) {
        cmdDetectMidi->setEnabled(true);
        populateMidiDevices();
        const int played = cboMidiDevice->findData(detector->detectedPort());
        if (played >= 0)
            cboMidiDevice->setCurrentIndex(played);
        rdoMidi->setChecked(true);
        lblInstructions->setText(tr("<b>Detected device!</b><br><br>The detected MIDI device has "
                                    "been selected in the<br>drop-down list above."));
    });
    // Only the button and the message change on a timeout; the device and the input type stay as
    // they were.
    connect(detector, &MidiDetector::timedOut, this, [this] {
        cmdDetectMidi->setEnabled(true);
        lblInstructions->setText(tr("<b>No midi device detected</b>"));
    });
    // Comes last, once the tabs exist and their signals are connected, so that restored check
    // boxes also update the controls that depend on them.
    restoreControls();
}

OptionsDialog::~OptionsDialog() = default;

// Either sign is enough: a non-empty WAYLAND_DISPLAY, or XDG_SESSION_TYPE equal to "wayland" in
// any letter case. It reads the environment and not the Qt platform in use, so a window running
// through XWayland still counts while those variables are set, and the switch can be turned off
// again.
bool OptionsDialog::isWaylandSession()
{
    return !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() ||
           qEnvironmentVariable("XDG_SESSION_TYPE")
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// The two radio buttons share a parent, which makes them exclusive: checking one unchecks the
// other.
QWidget* OptionsDialog::buildSignalInTab()
{
    auto* page = new QWidget(this);
    rdoAudio = new QRadioButton(tr("Audio Input Device"), page);
    rdoAudio->setObjectName(QStringLiteral("rdoAudio"));
    // One of the pair is on from the start, so restoring the settings only has to act when MIDI
    // was in use.
    rdoAudio->setChecked(true);
    rdoMidi = new QRadioButton(tr("MIDI Device"), page);
    rdoMidi->setObjectName(QStringLiteral("rdoMidi"));
    cboAudioDevice = new QComboBox(page);
    cboAudioDevice->setObjectName(QStringLiteral("cboAudioDevice"));
    cboMidiDevice = new QComboBox(page);
    cboMidiDevice->setObjectName(QStringLiteral("cboMidiDevice"));
    cmdDetectMidi = new QPushButton(tr("Detect MIDI Device"), page);
    cmdDetectMidi->setObjectName(QStringLiteral("cmdDetectMidi"));
    chkHeadphones = checkBox(
        page, "chkHeadphones", tr("I use headphones"),
        tr("Pelicorda stops listening while its own notes can be heard, so the microphone does "
           "not take them for yours. With headphones nothing reaches the microphone: it is "
           "listened to all the time, and you can answer while a note still sounds."));
    lblInstructions = new QLabel(page);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setTextFormat(Qt::RichText);
    // Picking a device also picks its kind of input. The activated signal comes from the user's
    // choice alone, so filling a list or selecting an entry from code leaves the radio buttons as
    // they are.
    connect(cboAudioDevice, &QComboBox::activated, rdoAudio,
            [this] { rdoAudio->setChecked(true); });
    connect(cboMidiDevice, &QComboBox::activated, rdoMidi, [this] { rdoMidi->setChecked(true); });
    connect(cmdDetectMidi, &QPushButton::clicked, this, &OptionsDialog::onDetectMidiClicked);

    auto* grid = new QGridLayout(page);
    grid->addWidget(rdoAudio, 0, 0);
    grid->addWidget(cboAudioDevice, 0, 1);
    grid->addWidget(rdoMidi, 1, 0);
    grid->addWidget(cboMidiDevice, 1, 1);
    grid->addWidget(cmdDetectMidi, 2, 1, Qt::AlignLeft);
    grid->addWidget(chkHeadphones, 3, 0, 1, 2);
    grid->addWidget(lblInstructions, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the controls together at the top.
    grid->setRowStretch(5, 1);
    return page;
}

// The slider works in whole percent, while the settings hold a fraction from 0 to 1;
// restoreControls and onOkClicked convert between the two.
QWidget* OptionsDialog::buildAudioOutTab()
{
    auto* page = new QWidget(this);
    sldVolume = new QSlider(Qt::Horizontal, page);
    sldVolume->setObjectName(QStringLiteral("sldVolume"));
    sldVolume->setRange(0, 100);
    sldVolume->setToolTip(
        tr("Only affects the \"right\" and \"wrong\" sounds when you play a note"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Sound effects volume"), page));
    layout->addWidget(sldVolume);
    layout->addStretch(1);
    return page;
}

QWidget* OptionsDialog::buildGuitarTab()
{
    auto* page = new QWidget(this);
    chkFretboard = checkBox(page, "chkFretboard",
                            tr("Learn the fretboard: show a fretboard instead of the staff"));
    chkNameStrings =
        checkBox(page, "chkNameStrings",
                 tr("Show which string to play each note on (e.g. \"Play Eb on the A string\")"),
                 tr("Turn this off once you know your way around. A question then only says which "
                    "one of the note in your box, if there's more than one."));
    chkGuitarNotation = checkBox(
        page, "chkGuitarNotation",
        tr("Use guitar notation (octave clef, i.e. transposed) for guitar and bass guitar"));
    // Naming strings matters only in fretboard view, so the box is greyed out without it. It keeps
    // its check mark while disabled, and OK still saves that value.
    connect(chkFretboard, &QCheckBox::toggled, chkNameStrings, &QWidget::setEnabled);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkFretboard);
    layout->addWidget(wrappedLabel(
        page,
        tr("For learning where the notes are on the neck, without reading music. Each question "
           "names a note and where to find it, and what you play is shown on the fretboard. For "
           "guitar and bass guitar; Melodies and Key signatures still use the staff.")));
    layout->addWidget(chkNameStrings);
    layout->addWidget(chkGuitarNotation);
    layout->addStretch(1);
    return page;
}

// The label choice hangs on the show-scale box: both the label and the combo are enabled and
// disabled along with it.
QWidget* OptionsDialog::buildMiscellaneousTab()
{
    auto* page = new QWidget(this);
    chkNoteName = checkBox(
        page, "chkNoteName",
        tr("Name the note shown on the staff (e.g. \"Play C4\") (applies to staff view only)"),
        tr("Uncheck to practise reading: \"Play C4\" is left out, but instructions, and notes the "
           "staff doesn't show, still appear. Fretboard view always names the note."));
    chkTuningFeedback =
        checkBox(page, "chkTuningFeedback", tr("Display how in tune each right answer was"),
                 tr("Beside the note name, after each right answer, e.g. \"That note was a bit "
                    "flat (20 cents)\". Audio input only, as MIDI notes are always in tune."));
    chkMajorDominant =
        checkBox(page, "chkMajorDominant",
                 tr("Chords in a minor key: play V as major (e.g. G in C minor, not Gm)"),
                 tr("For the Chords mode and the mini MIDI player's chords. On, V takes harmonic "
                    "minor's raised 7th, as in most classical, pop and jazz (G or G7 in C minor). "
                    "Off, it stays in natural minor, as rock and blues often have (Gm or Gm7)."));
    chkShowScale = checkBox(
        page, "chkShowScale",
        tr("Show the scale's notes on the fretboard, or on piano keys under the staff"),
        tr("For learning a scale from scratch: its notes in your box are ringed, the root's ring "
           "thicker, on the fretboard in fretboard view, or else on piano keys under the staff. In "
           "endless sessions of Random notes, Step by step (its notes so far), Ear training, Echo, "
           "Scales and Intervals. Also Tools > Show Scale."));
    lblScaleLabels = new QLabel(tr("Label them with:"), page);
    cboScaleLabels = new QComboBox(page);
    cboScaleLabels->setObjectName(QStringLiteral("cboScaleLabels"));
    // The order matters: index 0 means intervals and index 1 note names, and both restoreControls
    // and onOkClicked rely on it.
    cboScaleLabels->addItems({tr("Intervals (1, \u266D3, 5)"), tr("Note names (C, E\u266D, G)")});
    connect(chkShowScale, &QCheckBox::toggled, lblScaleLabels, &QWidget::setEnabled);
    connect(chkShowScale, &QCheckBox::toggled, cboScaleLabels, &QWidget::setEnabled);
    auto* labels = new QHBoxLayout;
    // Indents the row so it reads as belonging to the check box above it.
    labels->addSpacing(20);
    labels->addWidget(lblScaleLabels);
    labels->addWidget(cboScaleLabels);
    labels->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkNoteName);
    layout->addWidget(chkTuningFeedback);
    layout->addWidget(chkMajorDominant);
    layout->addWidget(chkShowScale);
    layout->addLayout(labels);
    layout->addStretch(1);
    return page;
}

// The tab is built before a checker is known, so it starts with "not checked yet" and a disabled
// button until setUpdateChecker supplies one.
QWidget* OptionsDialog::buildUpdatesTab()
{
    auto* page = new QWidget(this);
    auto* current =
        new QLabel(tr("This version: %1")
                       .arg(QString::fromStdString(version::displayVersion(version::kCurrent))),
                   page);
    current->setObjectName(QStringLiteral("lblThisVersion"));
    lblLatestVersion = new QLabel(tr("Latest version: not checked yet"), page);
    lblLatestVersion->setObjectName(QStringLiteral("lblLatestVersion"));
    // The label is rich text so that it can hold a download link, which it opens by itself. Any
    // outside text put into it must therefore be HTML-escaped.
    lblLatestVersion->setTextFormat(Qt::RichText);
    lblLatestVersion->setOpenExternalLinks(true);
    cmdCheckNow = new QPushButton(tr("Check Now"), page);
    cmdCheckNow->setObjectName(QStringLiteral("cmdCheckNow"));
    cmdCheckNow->setEnabled(false); // until there is a checker to ask
    connect(cmdCheckNow, &QPushButton::clicked, this, [this] {
        if (!updates)
            return;
        updates->check();
        // Refreshes at once; the finished signal alone would leave the label and button unchanged
        // until the check ended.
        showUpdateStatus();
    });
    chkCheckUpdates =
        checkBox(page, "chkCheckUpdates", tr("Check for updates when Pelicorda starts"));
    auto* row = new QHBoxLayout;
    row->addWidget(lblLatestVersion);
    row->addStretch(1);
    row->addWidget(cmdCheckNow);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(current);
    layout->addLayout(row);
    layout->addWidget(chkCheckUpdates);
    layout->addWidget(
        wrappedLabel(page, tr("The check asks Pelicorda's server for the number of the latest "
                              "version. It sends nothing but the version you use.")));
    layout->addStretch(1);
    return page;
}

// Can be called again with another checker, or with null to have none. The old one's connections
// to this dialog are dropped first, so its results no longer refresh the tab. The closing refresh
// shows a status the checker may already have from an earlier check.
void OptionsDialog::setUpdateChecker(UpdateChecker* checker)
{
    if (updates)
        disconnect(updates, nullptr, this, nullptr);
    updates = checker;
    if (updates)
        connect(updates, &UpdateChecker::finished, this, &OptionsDialog::showUpdateStatus);
    showUpdateStatus();
}

void OptionsDialog::showUpdateStatus()
{
    using Status = UpdateChecker::Status;
    // Without a checker the status is NotYetRun, so the branches below that dereference the
    // pointer are reached only when there is one.
    const Status status = updates ? updates->status() : Status::NotYetRun;
    const QString latest = updates ? updates->latestVersion().toHtmlEscaped() : QString();
    switch (status) {
    case Status::NotYetRun:
        lblLatestVersion->setText(tr("Latest version: not checked yet"));
        break;
    case Status::Checking:
        lblLatestVersion->setText(tr("Latest version: checking..."));
        break;
    case Status::UpToDate:
        lblLatestVersion->setText(tr("Latest version: %1 (you're up to date)").arg(latest));
        break;
    case Status::UpdateAvailable:
        // Both values go in through one arg call, which fills the places in a single pass: a "%2"
        // inside the version text would stay as it is and not be replaced by the address.
        lblLatestVersion->setText(
            tr("Latest version: %1 (<a href=\"%2\">download</a>)")
                .arg(latest, updates->downloadPage().toString(QUrl::FullyEncoded)));
        break;
    case Status::Failed:
        lblLatestVersion->setText(tr("Latest version: %1 couldn't be reached")
                                      .arg(updates->serverName().toHtmlEscaped()));
        break;
    }
    // The button is off while a check runs, so a second one can't be started from here, and off
    // when there is no checker.
    cmdCheckNow->setEnabled(updates && status != Status::Checking);
}

QWidget* OptionsDialog::buildWaylandTab()
{
    auto* page = new QWidget(this);
    auto* about =
        wrappedLabel(page, tr("<p>Under Wayland a window can't choose its place on the screen, so "
                              "Pelicorda can't reopen where you left it (its size is kept).</p>"
                              "<p>Pelicorda can run under XWayland instead, which keeps its place, "
                              "but text may look blurry on scaled displays. "
                              "This needs XWayland and Qt's X11 support libraries, and takes "
                              "effect after a restart.</p>"));
    about->setTextFormat(Qt::RichText);
    chkXWayland = checkBox(page, "chkXWayland", tr("Force XWayland (requires app restart)"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(about);
    layout->addWidget(chkXWayland);
    layout->addStretch(1);
    return page;
}

// Copies the settings into the controls; onOkClicked is its counterpart, and a new setting needs a
// line in both.
void OptionsDialog::restoreControls()
{
    const AppSettings& s = edited;
    populateAudioDevices();
    populateMidiDevices();
    chkGuitarNotation->setChecked(s.useGuitarNotation);
    chkNoteName->setChecked(s.showQuestionNoteName);
    chkTuningFeedback->setChecked(s.showTuningFeedback);
    chkMajorDominant->setChecked(s.gameOptions.chordMajorDominant);
    chkFretboard->setChecked(s.fretboardView);
    chkNameStrings->setChecked(s.nameStrings);
    // Set directly because toggled fires only on a change: the fretboard box starts unchecked, so
    // restoring "off" emits nothing and this box would stay enabled. The scale label controls
    // below are set for the same reason.
    chkNameStrings->setEnabled(s.fretboardView);
    chkShowScale->setChecked(s.showScale);
    lblScaleLabels->setEnabled(s.showScale);
    cboScaleLabels->setEnabled(s.showScale);
    cboScaleLabels->setCurrentIndex(s.showScaleIntervals ? 0 : 1);
    if (s.useMidiInput)
        rdoMidi->setChecked(true);
    // Turns the fraction into slider steps: 0.5 becomes 50. The slider's range holds a value
    // outside 0 to 100 at the nearer end.
    sldVolume->setValue(static_cast<int>(s.soundEffectVolume * 100));
    if (chkXWayland)
        chkXWayland->setChecked(s.useXWayland);
    chkCheckUpdates->setChecked(s.checkUpdatesAtStartup);
    chkHeadphones->setChecked(s.useHeadphones);
}

// For example, with "A" and "B" present and "C" stored, the list gets three entries, the last
// reading "C (not connected)" with "C" as its data, and that one is selected. With "B" stored
// there are two entries and the second is selected.
void OptionsDialog::listDevices(QComboBox* combo, const QStringList& present, const QString& stored)
{
    combo->clear();
    for (const QString& name : present)
        combo->addItem(name, name);
    if (!stored.isEmpty() && !present.contains(stored))
        combo->addItem(tr("%1 (not connected)").arg(stored), stored);
    // The search is by data, so the plain name also finds the entry marked as not connected. When
    // nothing is stored there is no match, and the combo keeps its first entry, or no selection if
    // the list is empty.
    const int index = combo->findData(stored);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// Asks the callback afresh each time, so devices plugged in since the last call show up. With no
// callback set the list holds at most the stored device.
void OptionsDialog::populateAudioDevices()
{
    const QStringList names = listDevicesNow ? listDevicesNow().audio : QStringList();
    listDevices(cboAudioDevice, names, QString::fromStdString(edited.audioDeviceName));
}

void OptionsDialog::populateMidiDevices()
{
    listDevices(cboMidiDevice, listDevicesNow ? listDevicesNow().midi : QStringList(),
                QString::fromStdString(edited.midiDeviceName));
}

// Overrides the radio button and device that the constructor restored from the settings. It only
// moves controls: chosenInput() doesn't follow until OK. A device missing from the list leaves the
// combo's selection alone.
void OptionsDialog::setStoredInput(const InstrumentInput& stored)
{
    (stored.midi ? rdoMidi : rdoAudio)->setChecked(true);
    QComboBox* combo = stored.midi ? cboMidiDevice : cboAudioDevice;
    const int index = combo->findData(QString::fromStdString(stored.device));
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// The button stays off until the detector reports a note or times out, so one search runs at a
// time. The list is rebuilt first, to take in a keyboard just plugged in.
void OptionsDialog::onDetectMidiClicked()
{
    cmdDetectMidi->setEnabled(false);
    populateMidiDevices();
    detector->start(kDetectTimeoutMs);
    lblInstructions->setText(tr("<b>Play a note on the device now</b><br><br>Waiting for note..."));
}

// Reads every control into the edited copy before accepting, so settings() and chosenInput() are
// complete by the time the dialog reports that it was accepted.
void OptionsDialog::onOkClicked()
{
    AppSettings& s = edited;
    s.useGuitarNotation = chkGuitarNotation->isChecked();
    s.showQuestionNoteName = chkNoteName->isChecked();
    s.showTuningFeedback = chkTuningFeedback->isChecked();
    s.gameOptions.chordMajorDominant = chkMajorDominant->isChecked();
    s.fretboardView = chkFretboard->isChecked();
    s.nameStrings = chkNameStrings->isChecked();
    s.showScale = chkShowScale->isChecked();
    s.showScaleIntervals = cboScaleLabels->currentIndex() == 0;
    // Undoes the percent scale: 40 on the slider is stored as 0.4.
    s.soundEffectVolume = static_cast<float>(sldVolume->value()) / 100.0f;
    // The devices by name, not by the text shown: one not connected is shown as such.
    const std::string midiDevice = cboMidiDevice->currentData().toString().toStdString();
    const std::string audioDevice = cboAudioDevice->currentData().toString().toStdString();
    // The radio buttons decide which of the two names becomes the input. With no entry in the
    // combo its data is empty, and so is the device name.
    input = rdoMidi->isChecked() ? InstrumentInput{true, midiDevice}
                                 : InstrumentInput{false, audioDevice};
    // Both names are kept whichever input is chosen, so switching later finds the other device
    // still selected.
    s.midiDeviceName = midiDevice;
    s.audioDeviceName = audioDevice;
    // Without the Wayland tab the stored choice passes through untouched.
    if (chkXWayland)
        s.useXWayland = chkXWayland->isChecked();
    s.checkUpdatesAtStartup = chkCheckUpdates->isChecked();
    s.useHeadphones = chkHeadphones->isChecked();
    accept();
}
