#pragma once

// The melody library for the player: the built-in tunes and their own, a preview that shows and
// plays the selected one, the tune to practise, and adding, copying, editing and deleting tunes.

#include "music/melody.h"
#include "storage/melodies.h"

#include "music/instrumenttuning.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class MelodyPreview;
class NotePlayer;
class QListWidget;
class QSettings;
class QPushButton;

class MelodiesDialog : public QDialog
{
    Q_OBJECT

public:
    // The player's own tunes are read from and written to `store`.
    MelodiesDialog(QSettings& store, NotePlayer* player, const std::string& selectId,
                   QWidget* parent = nullptr);
    // How loud tunes are played, 0 to 1, and the instrument they are shown and played for.
    void setVolume(float value);
    void setInstrument(const InstrumentTuning& played);

    const std::string& selectedId() const { return chosen; }
    std::optional<Melody> selection() const;
    void populate(const std::string& selectId);
    void save(const std::vector<UserMelody>& list, bool update);

public slots:
    void onSelectionChanged();
    void onNewClicked();
    void onCopyClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onPractiseClicked();

private:
    void edit(int purpose, const UserMelody& melody, bool update);

    QSettings& store;
    NotePlayer* player;
    std::string chosen;
    std::vector<Melody> shown;
    MelodyPreview* preview = nullptr;
    QListWidget* lstTunes = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdPractise = nullptr;
    float volume = 1.0f;
    std::optional<InstrumentTuning> instrument;
};
