#include "dialogs/instrumentsdialog.h"

#include "dialogs/messagebox.h"
#include "storage/instruments.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

InstrumentsDialog::InstrumentsDialog(int currentInstrumentId, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Select Instrument"));
    setFixedSize(702, 431);
    auto* about = new QLabel(tr("Choose the instrument you want to practise with. This determines the staves displayed "
                                "and the suggested boxes.<br><br>You can also create your own, e.g. for a seven-string "
                                "guitar or drop D tuning."),
                             this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::RichText);
    lstBuiltIn = new QListWidget(this);
    lstBuiltIn->setObjectName(QStringLiteral("lstBuiltIn"));
    lstUser = new QListWidget(this);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    // Making and changing instruments comes with the instrument editor.
    auto* cmdEdit = new QPushButton(tr("Edit..."), this);
    cmdEdit->setToolTip(tr("Edit the selected instrument"));
    auto* cmdDuplicate = new QPushButton(tr("Duplicate..."), this);
    cmdDuplicate->setToolTip(tr("Create a new instrument based on the selected one"));
    auto* cmdNew = new QPushButton(tr("New..."), this);
    cmdNew->setToolTip(tr("Create a new instrument"));
    for (QPushButton* later : {cmdEdit, cmdDuplicate, cmdNew})
        later->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InstrumentsDialog::onOkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QListWidget* list : {lstBuiltIn, lstUser}) {
        QListWidget* other = list == lstBuiltIn ? lstUser : lstBuiltIn;
        connect(list, &QListWidget::itemSelectionChanged, this, [list, other, buttons] {
            if (!list->selectedItems().isEmpty())
                other->clearSelection();
            buttons->button(QDialogButtonBox::Ok)
                ->setEnabled(!list->selectedItems().isEmpty() || !other->selectedItems().isEmpty());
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
    fill(currentInstrumentId);
}

void InstrumentsDialog::fill(int selectedId)
{
    lstBuiltIn->clear();
    lstUser->clear();
    std::vector<InstrumentTuning> sorted = appInstruments().all();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
    });
    for (const InstrumentTuning& i : sorted) {
        auto* item = new QListWidgetItem(QString::fromStdString(i.name), i.id >= kFirstUserId ? lstUser : lstBuiltIn);
        item->setData(Qt::UserRole, i.id);
        if (i.id == selectedId) {
            item->listWidget()->setCurrentItem(item);
            item->listWidget()->scrollToItem(item);
            item->listWidget()->setFocus();
        }
    }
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
    QListWidget* list = selectedList();
    if (!list || !list->currentItem()) {
        showMessageBox(this, tr("Error"), tr("No instrument selected"), tr("Please select the instrument you want to use."),
                       kButtonsOk, QMessageBox::Ok);
        return;
    }
    chosen = list->currentItem()->data(Qt::UserRole).toInt();
    accept();
}
