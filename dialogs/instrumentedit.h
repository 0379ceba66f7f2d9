#pragma once

// Edits one of the user's instruments, or makes a new one: name, type, open strings (set from
// a list or by playing them), frets, the input to switch to, and how suggested boxes are cut.
// Deleting an instrument deletes its boxes, scores, progress and input with it.

#include "dialogs/pitchlistener.h"
#include "music/instrumenttuning.h"
#include "storage/instrumentinputs.h"
#include "storage/preset.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

class InstrumentEdit : public QDialog
{
    Q_OBJECT

public:
    enum Purpose : int
    {
        New = 0,
        Edit = 1
    };

    // Edits `start` among `instruments`, which it stores on Save; the boxes are kept in step.
    InstrumentEdit(PitchListener& listener, Instruments& instruments, const InstrumentTuning& start,
                   Purpose purpose, Preset& boxes, QWidget* parent = nullptr);
    ~InstrumentEdit() override;

    int instrumentId() const { return id; }
    bool wasDeleted() const { return deleted; }
    bool isListening() const { return listening; }

public slots:
    void onOkClicked();
    void onDeleteClicked();
    void onPitchDetected(double frequency, const QString& noteName, int cents);

protected:
    void done(int result) override;

private:
    void fillInputs(int instrumentId);
    void onTypeChanged(int index);
    void setNoteOfSelected(int midi);
    void refreshStrings(std::optional<int> select = std::nullopt);
    void startListening();
    void stopListening();
    InstrumentType type() const;
    bool isVoice() const { return type() == InstrumentType::Voice; }

    PitchListener& listener;
    Instruments& instruments;
    Preset& presets;
    Purpose purpose;
    int id;
    std::vector<int> strings;
    InstrumentTuning opened;
    std::vector<std::optional<InstrumentInput>> inputs;
    bool listening = false;
    bool deleted = false;

    QLineEdit* txtName = nullptr;
    QComboBox* cboType = nullptr;
    QWidget* stringArea = nullptr;
    QListWidget* lstStrings = nullptr;
    QPushButton* cmdAddString = nullptr;
    QPushButton* cmdRemoveString = nullptr;
    QLabel* lblNote = nullptr;
    QComboBox* cboNote = nullptr;
    QPushButton* cmdListen = nullptr;
    QLabel* lblFrets = nullptr;
    QSpinBox* spnFrets = nullptr;
    QComboBox* cboInput = nullptr;
    QSpinBox* spnBoxWidth = nullptr;
    QSpinBox* spnMinGap = nullptr;
    QLabel* lblSummary = nullptr;
};
