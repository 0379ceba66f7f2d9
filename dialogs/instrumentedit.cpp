/*
 * Edits one instrument, new or existing, on a working copy of its strings, and writes to the
 * stores only when OK passes the checks or a deletion is confirmed. The copy stays sorted, lowest
 * string first. Changes to it go through refreshStrings, which redraws the list, the note picker
 * and the summary together. Listen arms the dialog for one pitch: startListening widens the
 * listener's range, onPitchDetected takes the first usable note, and stopListening puts the range
 * and the texts back. Nearly every other action calls stopListening first, so the listener isn't
 * left on the dialog's range.
 */
#include "dialogs/instrumentedit.h"

#include "dialogs/messagebox.h"
#include "dialogs/pitchsignals.h"
#include "music/note.h"
#include "storage/highscores.h"
#include "storage/instruments.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// MIDI numbers, both included. They bound the note picker (76 entries), the strings added with +
// and the pitches accepted from the listener. A string outside them would find no entry in the
// picker.
constexpr int kLowestNote = 21;
constexpr int kHighestNote = 96;
// The note given to the first string when there is none to count up from.
constexpr int kDefaultFirstString = 40;
// Semitones from the highest string to one added above it: 40 is followed by 45.
constexpr int kStringStep = 5;
constexpr int kLowBassString = 34; // below this, listen down to the piano's lowest note

QString nameOf(int midi)
{
    return QString::fromStdString(music::noteName(midi, 0));
}

// Both parts must match: an audio device and a MIDI device may have the same name.
bool sameInput(const InstrumentInput& a, const InstrumentInput& b)
{
    return a.midi == b.midi && a.device == b.device;
}

} // namespace

// The listener, the instrument list and the boxes are held by reference and must outlive the
// dialog. `opened` keeps the tuning as it was, for comparing layouts on OK and for naming the
// instrument in the delete question, while `strings` is the copy being edited.
InstrumentEdit::InstrumentEdit(PitchListener& pitches, Instruments& list,
                               const InstrumentTuning& start, Purpose why, Preset& boxes,
                               QWidget* parent)
    : QDialog(parent), listener(pitches), instruments(list), presets(boxes), purpose(why),
      id(start.id), strings(start.strings), opened(start)
{
    // The rest of the dialog takes front() as the lowest string and back() as the highest.
    std::sort(strings.begin(), strings.end());
    setWindowTitle(purpose == New ? tr("New Instrument") : tr("Edit Instrument"));
    setFixedSize(522, 575);

    txtName = new QLineEdit(QString::fromStdString(start.name), this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setPlaceholderText(tr("e.g. Seven-string guitar"));
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({tr("Guitar"), tr("Bass guitar"), tr("Violin"), tr("Keyboard"), tr("Voice")});
    // The items stand in the order of InstrumentType, because the index is cast to the enum and
    // back, here and in type(). A new type must take the same place in both.
    cboType->setCurrentIndex(static_cast<int>(start.type));
    cboType->setToolTip(
        tr("Decides which staves are shown, and how suggested boxes are described"));

    // The list, its label and its buttons share one parent, so onTypeChanged can hide them
    // together for a voice.
    stringArea = new QWidget(this);
    lstStrings = new QListWidget(stringArea);
    lstStrings->setObjectName(QStringLiteral("lstStrings"));
    lstStrings->setAccessibleName(tr("Strings"));
    cmdAddString = new QPushButton(QStringLiteral("+"), stringArea);
    cmdAddString->setObjectName(QStringLiteral("cmdAddString"));
    cmdAddString->setToolTip(tr("Add a string above the highest one"));
    cmdRemoveString = new QPushButton(QStringLiteral("\u2212"), stringArea);
    cmdRemoveString->setObjectName(QStringLiteral("cmdRemoveString"));
    cmdRemoveString->setToolTip(tr("Remove the selected string"));
    auto* stringButtons = new QVBoxLayout;
    stringButtons->addWidget(cmdAddString);
    stringButtons->addWidget(cmdRemoveString);
    stringButtons->addStretch(1);
    auto* stringRow = new QHBoxLayout(stringArea);
    stringRow->setContentsMargins(0, 0, 0, 0);
    stringRow->addWidget(new QLabel(tr("Open strings\n(lowest first)"), stringArea), 0,
                         Qt::AlignTop);
    stringRow->addWidget(lstStrings, 1);
    stringRow->addLayout(stringButtons);

    lblNote = new QLabel(this);
    cboNote = new QComboBox(this);
    cboNote->setObjectName(QStringLiteral("cboNote"));
    // Each entry carries its MIDI number as data, and the code looks notes up by that number, not
    // by position: entry 0 is 21, entry 19 is 40.
    for (int midi = kLowestNote; midi <= kHighestNote; ++midi)
        cboNote->addItem(nameOf(midi), midi);
    cmdListen = new QPushButton(tr("Listen"), this);
    cmdListen->setObjectName(QStringLiteral("cmdListen"));
    cmdListen->setCheckable(true);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(cboNote, 1);
    noteRow->addWidget(cmdListen);

    lblFrets = new QLabel(this);
    spnFrets = new QSpinBox(this);
    spnFrets->setObjectName(QStringLiteral("spnFrets"));
    spnFrets->setAccessibleName(tr("Frets"));
    spnFrets->setRange(1, 48);
    // A start without a fret count gets 15. The range is set first, since a spin box clamps its
    // value to the range in force.
    spnFrets->setValue(start.maxFret > 0 ? start.maxFret : 15);
    cboInput = new QComboBox(this);
    cboInput->setObjectName(QStringLiteral("cboInput"));
    cboInput->setToolTip(tr("Switch to this input whenever this instrument is chosen. \"Whatever's "
                            "in use\" leaves the input alone."));

    spnBoxWidth = new QSpinBox(this);
    spnBoxWidth->setObjectName(QStringLiteral("spnBoxWidth"));
    spnBoxWidth->setRange(1, 24);
    spnBoxWidth->setValue(start.windowWidth > 0 ? start.windowWidth : 4);
    spnMinGap = new QSpinBox(this);
    spnMinGap->setObjectName(QStringLiteral("spnMinGap"));
    spnMinGap->setRange(0, 24);
    // Zero is a real choice here, so only a negative value falls back to 2. The box width above
    // treats zero as unset, because a box spans at least one fret.
    spnMinGap->setValue(start.suppressRadius >= 0 ? start.suppressRadius : 2);
    auto* advanced = new QGroupBox(tr("Advanced: suggested boxes"), this);
    auto* advancedForm = new QFormLayout(advanced);
    auto* lblBoxWidth = new QLabel(tr("Box width"), advanced);
    lblBoxWidth->setToolTip(tr("How many frets one suggested box spans. Around 4 suits 5-note "
                               "scales, 5 suits 7-note scales."));
    spnBoxWidth->setToolTip(lblBoxWidth->toolTip());
    auto* lblMinGap = new QLabel(tr("Minimum gap"), advanced);
    lblMinGap->setToolTip(
        tr("The fewest frets between two suggested boxes, so they don't overlap too much"));
    spnMinGap->setToolTip(lblMinGap->toolTip());
    advancedForm->addRow(lblBoxWidth, spnBoxWidth);
    advancedForm->addRow(lblMinGap, spnMinGap);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    auto* cmdDelete = new QPushButton(tr("Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setToolTip(tr("Delete this instrument"));
    // An instrument still being made has nothing stored to delete.
    cmdDelete->setVisible(purpose == Edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The destructive role triggers neither accepted nor rejected, so Delete has a connection of
    // its own below.
    buttons->addButton(cmdDelete, QDialogButtonBox::DestructiveRole);

    auto* form = new QFormLayout;
    form->addRow(tr("Name"), txtName);
    form->addRow(tr("Type"), cboType);
    form->addRow(stringArea);
    form->addRow(lblNote, noteRow);
    form->addRow(lblFrets, spnFrets);
    form->addRow(tr("Input"), cboInput);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(advanced);
    layout->addWidget(lblSummary);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &InstrumentEdit::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, &InstrumentEdit::onDeleteClicked);
    connect(cboType, &QComboBox::currentIndexChanged, this, &InstrumentEdit::onTypeChanged);
    connect(cmdAddString, &QPushButton::clicked, this, [this] {
        stopListening();
        // Never below the current highest string, so appending keeps the order without a sort.
        // Near the top the step is cut short: 94 gives 96, not 99.
        const int added = strings.empty() ? kDefaultFirstString
                                          : std::min(strings.back() + kStringStep, kHighestNote);
        strings.push_back(added);
        refreshStrings(static_cast<int>(strings.size()) - 1);
    });
    connect(cmdRemoveString, &QPushButton::clicked, this, [this] {
        stopListening();
        const int row = lstStrings->currentRow();
        // An instrument keeps at least one string, and a row of -1 means none is selected.
        if (strings.size() <= 1 || row < 0)
            return;
        strings.erase(strings.begin() + row);
        // Selects the string that moved into the gap, or the new last one: removing row 5 of six
        // strings leaves five, and min(5, 4) selects row 4.
        refreshStrings(std::min(row, static_cast<int>(strings.size()) - 1));
    });
    // Runs when the player moves through the list. The list already stands on the new row, so the
    // refresh inside stopListening keeps it, and the picker then shows that string's note.
    connect(lstStrings, &QListWidget::currentRowChanged, this, [this](int row) {
        stopListening();
        if (row >= 0 && row < static_cast<int>(strings.size())) {
            const QSignalBlocker quiet(cboNote);
            cboNote->setCurrentIndex(cboNote->findData(strings[static_cast<std::size_t>(row)]));
        }
    });
    // activated comes only from the player's choice, so setting the picker from code never writes
    // back into the strings.
    connect(cboNote, &QComboBox::activated, this, [this](int index) {
        stopListening();
        setNoteOfSelected(cboNote->itemData(index).toInt());
    });
    // startListening and stopListening change the button with its signals blocked, so this doesn't
    // call them again.
    connect(cmdListen, &QPushButton::toggled, this,
            [this](bool on) { on ? startListening() : stopListening(); });
    for (QSpinBox* box : {spnFrets, spnBoxWidth, spnMinGap})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            // Refreshes by itself only if the dialog was listening. The next line covers the usual
            // case, where a new fret count moves the top of the range in the summary.
            stopListening();
            refreshStrings(lstStrings->currentRow());
        });
    connect(txtName, &QLineEdit::textEdited, this, [this] { stopListening(); });
    // Connected for the dialog's whole life. Pitches arriving while the button is off are dropped
    // by the `listening` test in onPitchDetected.
    connect(listener.pitchSource(), &PitchSignals::pitchDetected, this,
            &InstrumentEdit::onPitchDetected, Qt::UniqueConnection);

    fillInputs(start.id);
    // Called by hand, because the type was set before its signal was connected. It gives the
    // labels, tooltips and window height their first values.
    onTypeChanged(cboType->currentIndex());
    refreshStrings(0);
    txtName->setFocus();
    txtName->selectAll();
}

InstrumentEdit::~InstrumentEdit()
{
    // Covers a dialog destroyed without passing through done(), so the listener gets its usual
    // range back. It does nothing when listening has already ended.
    stopListening();
}

InstrumentType InstrumentEdit::type() const
{
    // A combo box without a selection reports -1, which is read as the first type.
    return static_cast<InstrumentType>(std::max(cboType->currentIndex(), 0));
}

void InstrumentEdit::fillInputs(int instrumentId)
{
    // `inputs` and `texts` run in parallel: entry n of the combo box stands for inputs[n], and OK
    // relies on it, so the two must always grow together. The first entry holds no input at all,
    // and the second is audio with an empty device name.
    inputs = {std::nullopt, InstrumentInput{false, {}}};
    QStringList texts = {tr("Whatever's in use"), tr("Audio: system default")};
    const DeviceLists there = listener.deviceLists();
    for (const QString& name : there.audio) {
        inputs.push_back(InstrumentInput{false, name.toStdString()});
        texts << tr("Audio: %1").arg(name);
    }
    for (const QString& name : there.midi) {
        inputs.push_back(InstrumentInput{true, name.toStdString()});
        texts << tr("MIDI: %1").arg(name);
    }
    const auto stored = instrumentinputs::get(presets.settingsStore(), instrumentId);
    int selected = 0;
    if (stored) {
        // The empty first entry is skipped, since there is no input in it to compare.
        const auto at = std::find_if(inputs.begin(), inputs.end(), [&](const auto& choice) {
            return choice && sameInput(*choice, *stored);
        });
        // A stored device that is unplugged now gets an entry of its own, so pressing OK keeps it
        // instead of changing the choice. With two audio devices and one MIDI device the entries
        // are 0 to 4, and the missing one becomes 5.
        if (at == inputs.end()) {
            inputs.push_back(*stored);
            texts << tr("%1: %2 (not connected)")
                         .arg(stored->midi ? QStringLiteral("MIDI") : QStringLiteral("Audio"),
                              QString::fromStdString(stored->device));
            selected = static_cast<int>(inputs.size()) - 1;
        } else {
            selected = static_cast<int>(at - inputs.begin());
        }
    }
    cboInput->addItems(texts);
    cboInput->setCurrentIndex(selected);
}

// Adapts the dialog to the type. It also runs once from the constructor, where it must follow the
// creation of all the widgets it touches.
void InstrumentEdit::onTypeChanged(int)
{
    stopListening();
    const InstrumentType t = type();
    lblFrets->setText(isFretted(t)                    ? tr("Frets")
                      : t == InstrumentType::Keyboard ? tr("Keys")
                                                      : tr("Semitones"));
    const bool voice = t == InstrumentType::Voice;
    // The strings are sorted, so the one kept is the lowest. The others are gone from the working
    // copy: going back to another type starts from that single string.
    if (voice && strings.size() > 1)
        strings.resize(1);
    // A voice has one lowest note and no list of strings: the dialog shrinks by the list.
    stringArea->setVisible(!voice);
    setFixedSize(522, voice ? 575 - stringArea->sizeHint().height() : 575);
    lblNote->setText(voice ? tr("Lowest note") : tr("String's note"));
    lblNote->setToolTip(voice ? tr("The lowest note of the voice's range")
                              : tr("The note of the selected open string"));
    cmdListen->setToolTip(voice ? tr("Click, then sing the lowest note of your range to set it")
                                : tr("Click, then play the selected open string to set its note"));
    // The summary is worded differently for a voice, and the selected row may have just been
    // dropped.
    refreshStrings(0);
}

// Redraws everything that depends on the strings. A row out of range is pulled back into it: -1
// and no value both give row 0, and 6 with six strings gives 5. The inner max keeps the upper
// bound at 0 for an empty list, as clamp needs its bounds in order.
void InstrumentEdit::refreshStrings(std::optional<int> select)
{
    const int row =
        std::clamp(select.value_or(0), 0, std::max(static_cast<int>(strings.size()) - 1, 0));
    {
        // Clearing and selecting would otherwise emit currentRowChanged, whose handler may come
        // back here through stopListening while the list is half filled.
        const QSignalBlocker quiet(lstStrings);
        lstStrings->clear();
        for (std::size_t i = 0; i < strings.size(); ++i)
            lstStrings->addItem(QStringLiteral("%1:  %2").arg(i + 1).arg(nameOf(strings[i])));
        if (!strings.empty())
            lstStrings->setCurrentRow(row);
    }
    if (!strings.empty()) {
        const QSignalBlocker quiet(cboNote);
        // The blocked row change can't move the picker, so it is set here.
        cboNote->setCurrentIndex(cboNote->findData(strings[static_cast<std::size_t>(row)]));
    }
    cmdRemoveString->setEnabled(strings.size() > 1);
    if (strings.empty()) {
        lblSummary->clear();
        return;
    }
    const QString lowest = nameOf(strings.front());
    // The top of the range is the highest string plus the frets, in semitones: 64 with 15 frets
    // reaches 79.
    const QString highest = nameOf(strings.back() + spnFrets->value());
    lblSummary->setText(
        isVoice() ? tr("Range %1 to %2").arg(lowest, highest)
                  : tr("%1 %2, range %3 to %4")
                        .arg(strings.size())
                        .arg(strings.size() == 1 ? tr("string") : tr("strings"), lowest, highest));
}

// Takes a note from the picker or the listener. Sorting may move the string, so it is found again
// by its note and stays selected: with 40, 45, 50 and row 0 set to 47, the list becomes 45, 47, 50
// with row 1 selected. Of two equal notes the first is selected.
void InstrumentEdit::setNoteOfSelected(int midi)
{
    const int row = lstStrings->currentRow();
    if (row < 0 || row >= static_cast<int>(strings.size()))
        return;
    strings[static_cast<std::size_t>(row)] = midi;
    std::sort(strings.begin(), strings.end());
    refreshStrings(
        static_cast<int>(std::find(strings.begin(), strings.end(), midi) - strings.begin()));
}

void InstrumentEdit::startListening()
{
    const int row = lstStrings->currentRow();
    if (row < 0 || strings.empty()) {
        // Without a selected string there is nothing to set, so the button springs back. Its
        // signal is blocked, as listening never began.
        const QSignalBlocker quiet(cmdListen);
        cmdListen->setChecked(false);
        return;
    }
    listening = true;
    // A bass guitar may be tuned far below the strings it was copied from (a guitar's, at first),
    // so it is heard from the lowest note there is.
    const bool low = strings.front() < kLowBassString || type() == InstrumentType::BassGuitar;
    // Normally an octave below the lowest string, so it can be tuned down: 40 is heard from 28.
    // The limit for low strings keeps this from falling under the lowest note: 34 still gives 22,
    // and below 34 the fixed 21 is used.
    listener.setDetectableRange(low ? kLowestNote : strings.front() - 12, kHighestNote);
    // A temporary text in the list and the summary. The refresh in stopListening replaces both.
    lstStrings->item(row)->setText(tr("%1:  Listening...").arg(row + 1));
    const bool midi = listener.isMidiInUse();
    if (isVoice())
        lblSummary->setText(midi ? tr("Press the lowest note on your MIDI keyboard...")
                                 : tr("Sing the lowest note of your range now..."));
    else
        lblSummary->setText(midi ? tr("Press the string's note on your MIDI keyboard...")
                                 : tr("Play the open string now..."));
}

void InstrumentEdit::stopListening()
{
    // Makes the call harmless when nothing is listening, so other handlers can start with it
    // without checking, and the range is reset once for each start.
    if (!listening)
        return;
    listening = false;
    {
        const QSignalBlocker quiet(cmdListen);
        cmdListen->setChecked(false);
    }
    // Undoes setDetectableRange from startListening.
    listener.resetDetectionRange();
    refreshStrings(lstStrings->currentRow());
}

void InstrumentEdit::onPitchDetected(double frequency, const QString&, int)
{
    if (!listening)
        return;
    const int midi = static_cast<int>(music::frequencyToNote(frequency, 0).midi);
    // A pitch outside the picker's notes is ignored and listening goes on, so a stray sound
    // doesn't use up the turn.
    if (midi < kLowestNote || midi > kHighestNote || lstStrings->currentRow() < 0)
        return;
    // One note is enough. The refresh keeps the current row, so setNoteOfSelected still writes to
    // the string that was being listened for.
    stopListening();
    setNoteOfSelected(midi);
}

// QDialog's accept() and reject() both end here, so OK, Cancel, Escape and a confirmed delete all
// give the listener its range back.
void InstrumentEdit::done(int result)
{
    stopListening();
    QDialog::done(result);
}

void InstrumentEdit::onOkClicked()
{
    stopListening();
    InstrumentTuning tuning;
    tuning.id = id;
    tuning.name = txtName->text().trimmed().toStdString();
    tuning.type = type();
    tuning.strings = strings;
    tuning.maxFret = spnFrets->value();
    tuning.windowWidth = spnBoxWidth->value();
    tuning.suppressRadius = spnMinGap->value();

    // The reason is a piece of a sentence, placed after "because" in the message below. An empty
    // one means the tuning can be saved.
    std::string reason = Instruments::problemWith(tuning);
    if (reason.empty()) {
        const QString name = QString::fromStdString(tuning.name);
        // Compared without regard to case, so "My Guitar" and "my guitar" clash. When editing, the
        // instrument's own entry is skipped or an unchanged name would be refused. A new one is
        // checked against the whole list, as its id is still the one it started with.
        for (const InstrumentTuning& other : instruments.all())
            if ((purpose == New || other.id != id) &&
                QString::fromStdString(other.name).compare(name, Qt::CaseInsensitive) == 0)
                reason = "another instrument already has that name";
    }
    if (!reason.empty()) {
        showMessageBox(
            this, tr("Error"), tr("Can't Save Instrument"),
            tr("This instrument can't be saved because %1.").arg(QString::fromStdString(reason)),
            kButtonsOk, QMessageBox::Ok);
        return;
    }
    if (purpose == Edit) {
        // If the update fails, the dialog stays open with the edits in place, and the boxes and
        // the stored input are left as they were.
        if (!instruments.updateUserInstrument(presets.settingsStore(), tuning)) {
            showMessageBox(this, tr("Error"), tr("Can't Save Instrument"),
                           tr("Sorry, this instrument couldn't be saved."), kButtonsOk,
                           QMessageBox::Ok);
            return;
        }
        // Suggested boxes were cut for the old layout.
        if (Instruments::layoutDiffers(opened, tuning))
            presets.removeSuggestedBoxes(id);
    } else {
        // The new instrument's id is only known now, and the input below must be stored under it.
        id = instruments.addUserInstrument(presets.settingsStore(), tuning);
    }
    const auto& input = inputs[static_cast<std::size_t>(std::max(cboInput->currentIndex(), 0))];
    // The first entry holds no input, so choosing it removes a stored one and the instrument then
    // leaves the input alone.
    if (input)
        instrumentinputs::set(presets.settingsStore(), id, *input);
    else
        instrumentinputs::remove(presets.settingsStore(), id);
    accept();
}

void InstrumentEdit::onDeleteClicked()
{
    stopListening();
    // Uses the name the dialog was opened with, not an edit in the name field that was never
    // saved.
    QString question =
        tr("Do you want to delete instrument \"%1\"?").arg(QString::fromStdString(opened.name));
    QStringList parts;
    // Counts of zero are left out. Three boxes and one score give "Its 3 saved boxes and 1 high
    // score will also be deleted.", and with neither the sentence is dropped.
    if (const int boxes = presets.countForInstrument(id); boxes > 0)
        parts << tr("%1 saved %2").arg(boxes).arg(boxes == 1 ? tr("box") : tr("boxes"));
    if (const int scores = highscores::countForInstrument(presets.settingsStore(), id); scores > 0)
        parts << tr("%1 high %2").arg(scores).arg(scores == 1 ? tr("score") : tr("scores"));
    if (!parts.isEmpty())
        question += tr("\n\nIts %1 will also be deleted.").arg(parts.join(tr(" and ")));
    // Nothing has been removed before this point, so an answer other than OK returns to the dialog
    // with the instrument intact.
    if (showMessageBox(this, tr("Delete Instrument"), tr("Are you sure?"), question,
                       kButtonsOkCancel, QMessageBox::Ok) != QMessageBox::Ok)
        return;
    // The records kept under the id go with the instrument: boxes, high scores, level progress and
    // its input. A new store keyed by instrument needs a line here too.
    instruments.removeUserInstrument(presets.settingsStore(), id);
    presets.removeInstrument(id);
    highscores::removeInstrument(presets.settingsStore(), id);
    levelprogress::removeInstrument(presets.settingsStore(), id);
    instrumentinputs::remove(presets.settingsStore(), id);
    // Deleting closes the dialog with the same result as saving, so this flag is what tells the
    // two apart. It is set before accept() ends the dialog.
    deleted = true;
    accept();
}
