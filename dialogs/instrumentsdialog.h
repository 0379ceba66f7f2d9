#pragma once

// Chooses the instrument to practise with: the built-in ones and the user's own, each list
// sorted by name; opens the instrument editor to make, copy or change one.

#include "dialogs/pitchlistener.h"
#include "music/instrumenttuning.h"
#include "storage/preset.h"

#include <QDialog>
#include <QString>

#include <optional>

class QListWidget;
class QPushButton;

class InstrumentsDialog : public QDialog
{
    Q_OBJECT

public:
    InstrumentsDialog(PitchListener& listener, Instruments& instruments, int currentInstrumentId,
                      Preset& store, QWidget* parent = nullptr);

    int selectedInstrumentId() const { return chosen; }

    // The name itself when no instrument has it (in any letter case), else with 2, 3, ... added.
    static QString uniqueName(const Instruments& instruments, const QString& name);

public slots:
    void onOkClicked();
    void onNewClicked();
    void onDuplicateClicked();
    void onEditClicked();

private:
    void fill(int selectedId);
    QListWidget* selectedList() const;
    std::optional<int> selectedId() const;
    void updateButtons();
    // Opens the editor; afterwards the lists show the saved instrument, or `otherwise`.
    void edit(const InstrumentTuning& start, bool isNew);

    PitchListener& listener;
    Instruments& instruments;
    Preset& presets;
    int current;
    QListWidget* lstBuiltIn = nullptr;
    QListWidget* lstUser = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDuplicate = nullptr;
    QPushButton* cmdOk = nullptr;
    int chosen = -1;
};
