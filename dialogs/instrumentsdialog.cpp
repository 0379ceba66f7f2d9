/*
 * Shows the built-in instruments and the user's own in two lists that work as one: selecting a row
 * in one list clears the other, so at most one instrument is selected. Each row carries its
 * instrument's id, which selectedId() reads back for the buttons and for OK. New, Duplicate and
 * Edit run the instrument editor, which stores its own changes; the lists are then rebuilt from
 * the shared instruments by fill(). The caller reads selectedInstrumentId() afterwards, and it
 * stays -1 unless OK went through with a selection.
 */
#include "dialogs/instrumentsdialog.h"

#include "dialogs/instrumentedit.h"
#include "dialogs/messagebox.h"
#include "storage/instruments.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

InstrumentsDialog::InstrumentsDialog(PitchListener& pitches, Instruments& list,
                                     int currentInstrumentId, Preset& store, QWidget* parent)
    : QDialog(parent), listener(pitches), instruments(list), presets(store),
      current(currentInstrumentId)
{
    setWindowTitle(tr("Select Instrument"));
    setFixedSize(702, 431);
    auto* about = new QLabel(
        tr("Choose the instrument you want to practise with. This determines the staves displayed "
           "and the suggested boxes.<br><br>You can also create your own, e.g. for a seven-string "
           "guitar or drop D tuning."),
        this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::RichText);
    lstBuiltIn = new QListWidget(this);
    lstBuiltIn->setObjectName(QStringLiteral("lstBuiltIn"));
    lstBuiltIn->setAccessibleName(tr("Built-in instruments"));
    lstUser = new QListWidget(this);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->setAccessibleName(tr("Your instruments"));
    cmdEdit = new QPushButton(tr("Edit..."), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setToolTip(tr("Edit the selected instrument"));
    cmdDuplicate = new QPushButton(tr("Duplicate..."), this);
    cmdDuplicate->setObjectName(QStringLiteral("cmdDuplicate"));
    cmdDuplicate->setToolTip(tr("Create a new instrument based on the selected one"));
    auto* cmdNew = new QPushButton(tr("New..."), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setToolTip(tr("Create a new instrument"));
    connect(cmdEdit, &QPushButton::clicked, this, &InstrumentsDialog::onEditClicked);
    connect(cmdDuplicate, &QPushButton::clicked, this, &InstrumentsDialog::onDuplicateClicked);
    connect(cmdNew, &QPushButton::clicked, this, &InstrumentsDialog::onNewClicked);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &InstrumentsDialog::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both lists get the same handlers with the roles swapped. Clearing the other list makes its
    // handler run too, but that one finds its own selection empty and clears nothing back, so the
    // exchange stops there. The two pointers are captured by value because the loop variables are
    // gone when a signal arrives.
    for (QListWidget* list : {lstBuiltIn, lstUser}) {
        QListWidget* other = list == lstBuiltIn ? lstUser : lstBuiltIn;
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list, other] {
            if (!list->selectedItems().isEmpty())
                other->clearSelection();
            updateButtons();
        });
        connect(list, &QListWidget::itemDoubleClicked, this, &InstrumentsDialog::onOkClicked);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(about, 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Built-in Instruments"), this), 1, 0);
    grid->addWidget(new QLabel(tr("Your Instruments"), this), 1, 1);
    grid->addWidget(lstBuiltIn, 2, 0);
    grid->addWidget(lstUser, 2, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdEdit);
    row->addWidget(cmdDuplicate);
    row->addWidget(cmdNew);
    row->addStretch(1);
    grid->addLayout(row, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    // Has to come after the lists and buttons exist, since fill() ends in updateButtons(), which
    // uses all of them.
    fill(currentInstrumentId);
}

void InstrumentsDialog::updateButtons()
{
    const auto id = selectedId();
    cmdOk->setEnabled(id.has_value());
    cmdDuplicate->setEnabled(id.has_value());
    // Ids from kFirstUserId up belong to the user; a built-in instrument can be duplicated but not
    // edited.
    cmdEdit->setEnabled(id && *id >= kFirstUserId);
}

// Asks first which list holds the selection, because a list can keep a current item after its
// selection was cleared. Reading currentItem() alone could return the row left behind in the other
// list.
std::optional<int> InstrumentsDialog::selectedId() const
{
    const QListWidget* list = selectedList();
    if (!list || !list->currentItem())
        return std::nullopt;
    return list->currentItem()->data(Qt::UserRole).toInt();
}

QString InstrumentsDialog::uniqueName(const Instruments& instruments, const QString& name)
{
    auto taken = [&instruments](const QString& candidate) {
        const auto& all = instruments.all();
        return std::any_of(all.begin(), all.end(), [&](const InstrumentTuning& i) {
            return QString::fromStdString(i.name).compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    QString candidate = name;
    // Numbering starts at 2 and takes the first free name: with "Drop D" and "drop d 2" present,
    // "Drop D" becomes "Drop D 3". Both arguments go into a single arg() call, so a name that
    // itself contains "%2" is not filled in by mistake.
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(name, QString::number(n));
    return candidate;
}

void InstrumentsDialog::onNewClicked()
{
    // A new instrument starts as a copy of the one with id 0, with only the name replaced.
    InstrumentTuning start = instruments.byId(0);
    start.name = uniqueName(instruments, tr("New instrument")).toStdString();
    edit(start, true);
}

void InstrumentsDialog::onDuplicateClicked()
{
    const auto id = selectedId();
    if (!id)
        return;
    // The copy still carries the id of its source; the `true` passed to edit() is what makes the
    // editor treat it as new. Duplicating "Bass" twice suggests "Bass (copy)" and then "Bass
    // (copy) 2".
    InstrumentTuning start = instruments.byId(*id);
    start.name =
        uniqueName(instruments, QString::fromStdString(start.name) + tr(" (copy)")).toStdString();
    edit(start, true);
}

void InstrumentsDialog::onEditClicked()
{
    // The id is tested again here because this is a public slot that can be called without the
    // button.
    const auto id = selectedId();
    if (id && *id >= kFirstUserId)
        edit(instruments.byId(*id), false);
}

void InstrumentsDialog::edit(const InstrumentTuning& start, bool isNew)
{
    InstrumentEdit editor(listener, instruments, start,
                          isNew ? InstrumentEdit::New : InstrumentEdit::Edit, presets, this);
    editor.setObjectName(QStringLiteral("InstrumentEdit"));
    const bool saved = editor.exec() == QDialog::Accepted;
    // Deletion is tested before the result of exec(). After it, the instrument the dialog was
    // opened with is selected again; if that is the deleted one, no row matches and OK stays off.
    // A plain cancel leaves the lists and their selection as they are.
    if (editor.wasDeleted())
        fill(current);
    else if (saved)
        fill(editor.instrumentId());
}

void InstrumentsDialog::fill(int selectedId)
{
    lstBuiltIn->clear();
    lstUser->clear();
    std::vector<InstrumentTuning> sorted = instruments.all();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name),
                                                      Qt::CaseInsensitive) < 0;
    });
    // Selecting a row below would otherwise run the selection handlers while the lists are half
    // filled. The single updateButtons() at the end takes their place, and being a direct call it
    // is not held back by the blockers.
    const QSignalBlocker quietBuiltIn(lstBuiltIn);
    const QSignalBlocker quietUser(lstUser);
    for (const InstrumentTuning& i : sorted) {
        auto* item = new QListWidgetItem(QString::fromStdString(i.name),
                                         i.id >= kFirstUserId ? lstUser : lstBuiltIn);
        item->setData(Qt::UserRole, i.id);
        // At most one list gets a current item here, which keeps the rule that only one of them
        // has a selection. An id that is not found selects nothing.
        if (i.id == selectedId) {
            item->listWidget()->setCurrentItem(item);
            item->listWidget()->scrollToItem(item);
            item->listWidget()->setFocus();
        }
    }
    updateButtons();
}

QListWidget* InstrumentsDialog::selectedList() const
{
    if (!lstBuiltIn->selectedItems().isEmpty())
        return lstBuiltIn;
    if (!lstUser->selectedItems().isEmpty())
        return lstUser;
    return nullptr;
}

void InstrumentsDialog::onOkClicked()
{
    const auto id = selectedId();
    if (!id) {
        showMessageBox(this, tr("Error"), tr("No instrument selected"),
                       tr("Please select the instrument you want to use."), kButtonsOk,
                       QMessageBox::Ok);
        return;
    }
    // Set before accept(), which ends the dialog, so that the caller finds the id in place.
    chosen = *id;
    accept();
}
