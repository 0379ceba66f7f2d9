/*
 * Lets the user name a box and set its two ends by playing them, then writes the result to the
 * presets. A Listen button arms one end through listenFor(); while it is armed, onPitchDetected()
 * turns incoming pitches into that end's note in a working copy. updateOk() holds OK back until
 * the name and both ends are filled in, and onOkClicked() checks order, range and name before it
 * replaces the stored box. Until OK passes or a Delete is confirmed the store is untouched, so
 * Cancel has nothing to undo.
 */
#include "dialogs/boxedit.h"

#include "dialogs/messagebox.h"
#include "dialogs/pitchsignals.h"
#include "music/note.h"
#include "storage/appsettings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kMaxNameLength = 25;
constexpr int kSmallestRange = 12;

// The waiting text doubles as a state: updateOk() compares the fields with it, so both sides must
// take it from here to match whatever the language.
QString listeningText()
{
    return QObject::tr("Listening...");
}

// The note with its octave, spelled in the key.
QString nameOf(int midi, int keySignature)
{
    // Equal temperament with MIDI note 69 at 440 Hz: 81 gives 880 Hz and 60 about 261.6 Hz. Going
    // through a frequency lets frequencyToNote() spell a stored note just as it spells a played
    // one.
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    const music::Note note = music::frequencyToNote(hz, keySignature);
    return QString::fromStdString(note.name) + QString::number(note.octave);
}

} // namespace

// Changes go to `edited`; `opened` keeps the box as it was, for removing it and for recognising
// its own name. `opened` is copied from `edited`, so it has to stay declared after it.
BoxEdit::BoxEdit(PitchListener& listener, const std::optional<music::Box>& editing, Preset& store,
                 const PresetKey& setup, const QStringList& suggestedNames, QWidget* parent)
    : QDialog(parent), presets(store), key(setup), edited(editing.value_or(music::Box{})),
      opened(edited), isNew(!editing), suggested(suggestedNames)
{
    setWindowTitle(isNew ? tr("New Box") : tr("Edit Box"));
    setFixedSize(482, 172);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setAccessibleName(tr("Box name"));
    txtName->setMaxLength(kMaxNameLength);
    txtFrom = new QLineEdit(this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtFrom->setAccessibleName(tr("Lowest note"));
    txtTo = new QLineEdit(this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setAccessibleName(tr("Highest note"));
    for (QLineEdit* field : {txtFrom, txtTo})
        field->setReadOnly(true);
    auto* cmdFrom = new QPushButton(tr("Listen"), this);
    cmdFrom->setObjectName(QStringLiteral("cmdListenFrom"));
    cmdFrom->setToolTip(tr("Click to listen for \"from\" note"));
    auto* cmdTo = new QPushButton(tr("Listen"), this);
    cmdTo->setObjectName(QStringLiteral("cmdListenTo"));
    cmdTo->setToolTip(tr("Click to listen for \"to\" note"));
    auto* cmdDelete = new QPushButton(tr("Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setToolTip(tr("Delete this box"));
    cmdDelete->setVisible(!isNew);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(cmdDelete, QDialogButtonBox::DestructiveRole);
    cmdOk = buttons->button(QDialogButtonBox::Ok);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Name"), this), 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("From"), this), 1, 0);
    grid->addWidget(txtFrom, 1, 1);
    grid->addWidget(cmdFrom, 1, 2);
    grid->addWidget(new QLabel(tr("To"), this), 2, 0);
    grid->addWidget(txtTo, 2, 1);
    grid->addWidget(cmdTo, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);

    if (!isNew) {
        txtName->setText(QString::fromStdString(edited.name));
        txtFrom->setText(nameOf(edited.fromNote, key.keySignature));
        txtTo->setText(nameOf(edited.toNote, key.keySignature));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &BoxEdit::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, &BoxEdit::onDeleteClicked);
    connect(cmdFrom, &QPushButton::clicked, this, [this] { listenFor(End::From); });
    connect(cmdTo, &QPushButton::clicked, this, [this] { listenFor(End::To); });
    connect(txtName, &QLineEdit::textChanged, this, &BoxEdit::updateOk);
    // Pitches arrive from here on but are ignored until a Listen button is clicked, as `listening`
    // starts at None. Qt drops the connection when the dialog is destroyed.
    connect(listener.pitchSource(), &PitchSignals::pitchDetected, this, &BoxEdit::onPitchDetected,
            Qt::UniqueConnection);
    // The From and To fields have no textChanged connection, so the code that sets them calls
    // updateOk() itself.
    updateOk();
}

void BoxEdit::listenFor(End end)
{
    listening = end;
    (end == End::From ? txtFrom : txtTo)->setText(listeningText());
    updateOk();
}

// An end stays armed after a note, so a later pitch replaces it until the other Listen button is
// clicked or the box is saved or deleted. The note is spelled from the frequency in the box's key,
// not taken from the signal's own name.
void BoxEdit::onPitchDetected(double frequency, const QString&, int)
{
    if (listening == End::None)
        return;
    const music::Note note = music::frequencyToNote(frequency, key.keySignature);
    const int midi = static_cast<int>(note.midi);
    (listening == End::From ? edited.fromNote : edited.toNote) = midi;
    (listening == End::From ? txtFrom : txtTo)
        ->setText(QString::fromStdString(note.name) + QString::number(note.octave));
    updateOk();
}

void BoxEdit::updateOk()
{
    const bool filled = !txtName->text().trimmed().isEmpty() && !txtFrom->text().isEmpty() &&
                        !txtTo->text().isEmpty();
    cmdOk->setEnabled(filled && txtFrom->text() != listeningText() &&
                      txtTo->text() != listeningText());
}

bool BoxEdit::isNameTaken(const QString& name) const
{
    if (suggested.contains(name, Qt::CaseInsensitive))
        return true;
    for (const music::Box& other : presets.getBoxes(key)) {
        // Skips the box being edited, so it can keep its name or change just the letter case,
        // "Low" to "LOW". A suggestion's name is refused above even then.
        if (!isNew && other.name == opened.name)
            continue;
        if (QString::fromStdString(other.name).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void BoxEdit::onOkClicked()
{
    const QString name = txtName->text().trimmed();
    // Tested before the range, because a reversed pair has a negative span and would otherwise get
    // the range message.
    if (edited.toNote < edited.fromNote) {
        showMessageBox(this, tr("Error"), tr("Incorrect From/To Notes"),
                       tr("Your 'from' note should be lower than the 'to' note."), kButtonsOk,
                       QMessageBox::Ok);
        return;
    }
    // From 40, a top note of 52 passes with a span of 12 and 51 is refused with 11. Two equal
    // notes pass the test above and stop here with 0.
    if (edited.toNote - edited.fromNote < kSmallestRange) {
        showMessageBox(this, tr("Error"), tr("Insufficient Range"),
                       tr("Please make the range of 'from' to 'to' notes at least one octave."),
                       kButtonsOk, QMessageBox::Ok);
        return;
    }
    if (isNameTaken(name)) {
        showMessageBox(
            this, tr("Error"), tr("Name Already Used"),
            tr("There's already a box called \"%1\". Please choose another name.").arg(name),
            kButtonsOk, QMessageBox::Ok);
        return;
    }
    listening = End::None;
    // An edit is stored as a removal and an addition. The removal uses `opened`, since the name
    // and notes in `edited` may have changed.
    if (!isNew)
        deleteBox();
    edited.name = name.toStdString();
    edited.suggested = false;
    presets.addBox(key, edited);
    accept();
}

void BoxEdit::deleteBox()
{
    presets.removeBox(key, opened);
}

void BoxEdit::onDeleteClicked()
{
    if (showMessageBox(
            this, tr("Delete Box"), tr("Are you sure?"),
            tr("Do you want to delete box \"%1\"?").arg(QString::fromStdString(opened.name)),
            kButtonsOkCancel, QMessageBox::Ok) != QMessageBox::Ok)
        return;
    listening = End::None;
    deleteBox();
    // Closes as rejected because there is no box left to take. Boxes::onEditClicked() refills its
    // lists whatever the result, so the deleted box still goes from view.
    reject();
}
