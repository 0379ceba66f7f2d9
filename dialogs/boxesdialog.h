#pragma once

// Chooses the box for the current key, scale and instrument: the suggested boxes and the
// user's own. A chosen box is marked used in the presets; a chosen suggestion is stored there
// first. New and Edit open the box editor.

#include "dialogs/pitchlistener.h"
#include "music/box.h"
#include "music/instrumenttuning.h"
#include "storage/preset.h"

#include <QDialog>

class QListWidget;

class Boxes : public QDialog
{
    Q_OBJECT

public:
    // The boxes of `key` (the key, scale and instrument in use) on `instrument`, `current` the
    // box in use.
    Boxes(PitchListener& listener, Preset& store, const PresetKey& key,
          const InstrumentTuning& instrument, const music::Box& current, QWidget* parent = nullptr);

    const music::Box& getSelectedBox() const { return chosen; }
    bool isAnyBoxSelected() const;
    QStringList suggestedBoxNames() const;

public slots:
    void onOkClicked();
    void onNewClicked();
    void onEditClicked();

private:
    void fill();

    PitchListener& listener;
    Preset& presets;
    PresetKey key;
    InstrumentTuning instrument;
    music::Box current;
    music::Box chosen;
    QListWidget* lstSuggested = nullptr;
    QListWidget* lstCustom = nullptr;
};
