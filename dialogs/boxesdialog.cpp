/*
 * Offers generated boxes and the user's own in two lists and hands back the one chosen. fill()
 * rebuilds both lists from the generator and the presets, and each item carries its note range, so
 * later steps read the choice from the item alone. At most one list holds a selection, which
 * onOkClicked() relies on to tell a suggestion from a custom box. New and Edit run BoxEdit, which
 * writes to the same presets, and then call fill() again.
 */
#include "dialogs/boxesdialog.h"

#include "dialogs/boxedit.h"
#include "dialogs/messagebox.h"
#include "music/boxgenerator.h"
#include "storage/appsettings.h"
#include "storage/instruments.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QString unitWord(InstrumentType type)
{
    switch (type) {
    case InstrumentType::Guitar:
    case InstrumentType::BassGuitar:
        return QObject::tr("Frets");
    case InstrumentType::Violin:
    case InstrumentType::Voice:
        return QObject::tr("Semitones");
    case InstrumentType::Keyboard:
        return QObject::tr("Keyboard keys");
    }
    // Reached only by a value outside the enumerators; the label in fill() would then start with
    // the colon.
    return {};
}

QListWidgetItem* boxItem(QListWidget* list, const QString& name, int from, int to)
{
    // Giving the list as parent appends the item and makes the list its owner. The range travels
    // as a point: x is the lowest note, y the highest.
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, QPoint(from, to));
    return item;
}

} // namespace

Boxes::Boxes(PitchListener& pitches, Preset& store, const PresetKey& setup,
             const InstrumentTuning& played, const music::Box& inUse, QWidget* parent)
    : QDialog(parent), listener(pitches), presets(store), key(setup), instrument(played),
      current(inUse)
{
    setWindowTitle(tr("Boxes"));
    auto* about = new QLabel(
        tr("A \"box\" is a defined set of notes that you want to practise. You can choose from "
           "suggestions or create your own.<br><br>Note that the boxes listed below are specific "
           "to your current key, scale, and instrument selection."),
        this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::RichText);
    // The tags make this rich text, so the instrument's name is escaped to show a "<" or "&" as
    // typed. The three-argument arg() fills its places in one pass, so a "%1" inside that name is
    // left alone.
    auto* heading = new QLabel(
        tr("Boxes for <b>%1 %2</b> on <b>%3</b>")
            .arg(QString::fromStdString(music::keyFromScale(key.scale, key.keySignature)),
                 QString::fromStdString(music::scaleTypeToString(key.scale)),
                 QString::fromStdString(instrument.name).toHtmlEscaped()),
        this);
    lstSuggested = new QListWidget(this);
    lstSuggested->setObjectName(QStringLiteral("lstSuggested"));
    lstSuggested->setAccessibleName(tr("Suggested boxes"));
    lstCustom = new QListWidget(this);
    lstCustom->setObjectName(QStringLiteral("lstCustom"));
    lstCustom->setAccessibleName(tr("Your boxes"));
    auto* cmdNew = new QPushButton(tr("New..."), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    auto* cmdEdit = new QPushButton(tr("Edit"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    connect(cmdNew, &QPushButton::clicked, this, &Boxes::onNewClicked);
    connect(cmdEdit, &QPushButton::clicked, this, &Boxes::onEditClicked);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &Boxes::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Selecting in one list clears the other. That clearing fires the other list's handler too,
    // but with an empty selection, and the test there stops the two from undoing each other.
    connect(lstSuggested, &QListWidget::itemSelectionChanged, this, [this] {
        if (!lstSuggested->selectedItems().isEmpty())
            lstCustom->clearSelection();
    });
    connect(lstCustom, &QListWidget::itemSelectionChanged, this, [this] {
        if (!lstCustom->selectedItems().isEmpty())
            lstSuggested->clearSelection();
    });
    // The first click of a double-click has already selected the item, so onOkClicked() finds it
    // in the selection.
    connect(lstSuggested, &QListWidget::itemDoubleClicked, this, &Boxes::onOkClicked);
    connect(lstCustom, &QListWidget::itemDoubleClicked, this, &Boxes::onOkClicked);

    auto* grid = new QGridLayout(this);
    grid->addWidget(about, 0, 0, 1, 2);
    grid->addWidget(heading, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Suggested Boxes"), this), 2, 0);
    grid->addWidget(new QLabel(tr("Custom Boxes"), this), 2, 1);
    grid->addWidget(lstSuggested, 3, 0);
    grid->addWidget(lstCustom, 3, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(cmdNew);
    editRow->addWidget(cmdEdit);
    editRow->addStretch(1);
    grid->addLayout(editRow, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);
    resize(600, 440);
    fill();
}

void Boxes::fill()
{
    lstSuggested->clear();
    lstCustom->clear();
    const auto generated =
        FretboardBoxGenerator::generateBoxes(key.keySignature, key.scale, instrument);
    for (std::size_t i = 0; i < generated.size(); ++i) {
        const GeneratedBox& b = generated[i];
        // The first box keeps the generator's name; the others are named by position, such as
        // "Frets: 5 to 8" for a guitar box from fret 5 to fret 8. This label is also the name
        // stored on OK and looked up below, so a change of wording changes which stored names are
        // found again.
        const QString name = i == 0 ? QString::fromStdString(b.name)
                                    : tr("%1: %2 to %3")
                                          .arg(unitWord(instrument.type))
                                          .arg(b.firstFret)
                                          .arg(b.lastFret);
        boxItem(lstSuggested, name, b.lowNote, b.highNote);
    }
    for (const music::Box& box : presets.getBoxes(key))
        boxItem(lstCustom, QString::fromStdString(box.name), box.fromNote, box.toNote);

    QListWidget* list = current.suggested ? lstSuggested : lstCustom;
    // MatchFixedString compares whole names without regard to letter case. With no match, as when
    // the box in use has been renamed or deleted, nothing is selected and OK asks for a choice.
    const auto found = list->findItems(QString::fromStdString(current.name), Qt::MatchFixedString);
    if (!found.isEmpty()) {
        list->setCurrentItem(found.front());
        list->scrollToItem(found.front());
    }
}

void Boxes::onNewClicked()
{
    BoxEdit editor(listener, std::nullopt, presets, key, suggestedBoxNames(), this);
    editor.setObjectName(QStringLiteral("BoxEdit"));
    if (editor.exec() != QDialog::Accepted)
        return;
    fill();
    const auto found =
        lstCustom->findItems(QString::fromStdString(editor.box().name), Qt::MatchFixedString);
    // fill() has just selected the box in use; this moves the selection to the new box, and the
    // handler on this list clears any in the suggestions.
    if (!found.isEmpty())
        lstCustom->setCurrentItem(found.front());
}

void Boxes::onEditClicked()
{
    if (lstCustom->selectedItems().isEmpty())
        return;
    const QListWidgetItem* item = lstCustom->selectedItems().front();
    const QPoint range = item->data(Qt::UserRole).toPoint();
    // The box is rebuilt from its label and range, and BoxEdit uses this copy both to fill its
    // fields and to remove the old entry.
    BoxEdit editor(listener, music::Box{item->text().toStdString(), range.x(), range.y(), false},
                   presets, key, suggestedBoxNames(), this);
    editor.setObjectName(QStringLiteral("BoxEdit"));
    editor.exec();
    // Runs even after a rejected result, because a deletion ends that way. It destroys the list's
    // items, so `item` must not be used after it.
    fill();
}

bool Boxes::isAnyBoxSelected() const
{
    return !lstSuggested->selectedItems().isEmpty() || !lstCustom->selectedItems().isEmpty();
}

QStringList Boxes::suggestedBoxNames() const
{
    QStringList names;
    // Reads the labels as shown, so BoxEdit compares a new name with what the user sees; fill()
    // must have run first.
    for (int i = 0; i < lstSuggested->count(); ++i)
        names << lstSuggested->item(i)->text();
    return names;
}

void Boxes::onOkClicked()
{
    const bool custom = !lstCustom->selectedItems().isEmpty();
    QListWidget* list = custom ? lstCustom : lstSuggested;
    if (list->selectedItems().isEmpty()) {
        showMessageBox(this, tr("Error"), tr("No box selected"),
                       tr("Please select the box you want to use."), kButtonsOk, QMessageBox::Ok);
        return;
    }
    const QListWidgetItem* item = list->selectedItems().front();
    const QPoint range = item->data(Qt::UserRole).toPoint();
    // Set only once a selection is certain, so getSelectedBox() has a meaningful value only after
    // the dialog was accepted.
    chosen = music::Box{item->text().toStdString(), range.x(), range.y(), !custom};
    if (!custom)
        presets.addSuggestedBox(key, chosen);
    // A custom box was listed from the presets and needs no adding, so both kinds are in place by
    // the time they are stamped.
    presets.updateTimestamp(key, chosen);
    accept();
}
