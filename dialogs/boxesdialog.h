#pragma once

// Chooses the box for the current key, scale and instrument: the suggested boxes and the
// user's own. A chosen box is marked used in the presets; a chosen suggestion is stored there
// first. Creating and editing the user's own boxes is the box editor's.

#include "music/box.h"
#include "storage/preset.h"

#include <QDialog>

class QListWidget;

class Boxes : public QDialog
{
    Q_OBJECT

public:
    Boxes(QWidget* parent, Preset& store);

    const music::Box& getSelectedBox() const { return chosen; }
    bool isAnyBoxSelected() const;
    QStringList suggestedBoxNames() const;

public slots:
    void onOkClicked();

private:
    void fill();

    Preset& presets;
    music::Box chosen;
    QListWidget* lstSuggested = nullptr;
    QListWidget* lstCustom = nullptr;
};
