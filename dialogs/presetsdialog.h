#pragma once

// The presets: every remembered key, scale, instrument and box, most recently used first, for a
// one-click return to an earlier set-up.

#include "storage/preset.h"

#include <QDialog>

#include <optional>
#include <vector>

class QDialogButtonBox;
class QTreeWidget;

class Presets : public QDialog
{
    Q_OBJECT

public:
    Presets(QWidget* parent, const Preset& store);

    std::optional<PresetEntry> getSelectedPreset() const;

private:
    std::vector<PresetEntry> entries;
    QTreeWidget* tree = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
