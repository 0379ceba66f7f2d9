/*
 * Lists the stored presets in a table and hands back the one the user picks. The constructor takes
 * the sorted entries once and makes a row for each, and a row carries its entry's index, which
 * getSelectedPreset uses to get back from the selection to the full entry.
 */
#include "dialogs/presetsdialog.h"

#include "storage/instruments.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Presets::Presets(QWidget* parent, const Preset& store)
    : QDialog(parent), entries(store.getAllSorted())
{
    setWindowTitle(tr("Presets"));
    setFixedSize(725, 336);
    auto* about = new QLabel(tr("\"Presets\" are a quick way to choose recent key, scale, "
                                "instrument, and box selections."),
                             this);
    about->setWordWrap(true);
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("treePresets"));
    tree->setAccessibleName(tr("Presets"));
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({tr("Key"), tr("Scale"), tr("Instrument"), tr("Box"), tr("Last used")});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PresetEntry& e = entries[i];
        // Zero stands for a preset not used yet; formatted as a time it would show a date around
        // the start of 1970.
        const QString lastUsed = e.lastUsedMs == 0
                                     ? tr("Never")
                                     : QDateTime::fromMSecsSinceEpoch(e.lastUsedMs)
                                           .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        auto* row = new QTreeWidgetItem(
            tree, {QString::fromStdString(music::keyFromScale(e.key.scale, e.key.keySignature)),
                   QString::fromStdString(music::scaleTypeToString(e.key.scale)),
                   QString::fromStdString(store.instrumentList().byId(e.key.instrument).name),
                   QString::fromStdString(e.box.name), lastUsed});
        // The index into entries travels with the row, so the lookup doesn't depend on where the
        // row stands in the tree.
        row->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    for (int c = 0; c < tree->columnCount(); ++c)
        tree->resizeColumnToContents(c);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a row, or pressing Enter on it where the platform activates items that way,
    // works like OK.
    connect(tree, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!tree->selectedItems().isEmpty());
    });
    // OK starts disabled, and selecting the first row then enables it through the handler above,
    // which must already be connected. With no presets nothing is selected and OK stays off.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(tree);
    layout->addWidget(buttons);
}

// Reports the selected row whether the dialog was accepted or cancelled, so the caller has to
// check the dialog's result first. Gives nullopt when no row is selected, as with an empty list.
std::optional<PresetEntry> Presets::getSelectedPreset() const
{
    const auto selected = tree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return entries.at(static_cast<std::size_t>(selected.front()->data(0, Qt::UserRole).toInt()));
}
