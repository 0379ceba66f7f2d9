#pragma once

// Makes, changes or deletes one of the user's boxes for the current key, scale and instrument;
// its two ends are set by playing them.

#include "dialogs/pitchlistener.h"
#include "music/box.h"
#include "storage/preset.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QLineEdit;
class QPushButton;

class BoxEdit : public QDialog
{
    Q_OBJECT

public:
    // A box of `key` (the key, scale and instrument in use), or a new one.
    BoxEdit(PitchListener& listener, const std::optional<music::Box>& editing, Preset& store,
            const PresetKey& key, const QStringList& suggestedNames, QWidget* parent = nullptr);

    // A suggestion's name, or another user box's, in any letter case.
    bool isNameTaken(const QString& name) const;
    void deleteBox();
    const music::Box& box() const { return edited; }

public slots:
    void onOkClicked();
    void onDeleteClicked();
    void onPitchDetected(double frequency, const QString& noteName, int cents);

private:
    enum class End
    {
        None,
        From,
        To
    };
    void listenFor(End end);
    void updateOk();

    Preset& presets;
    PresetKey key;
    music::Box edited;
    music::Box opened;
    bool isNew;
    QStringList suggested;
    End listening = End::None;

    QLineEdit* txtName = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QPushButton* cmdOk = nullptr;
};
