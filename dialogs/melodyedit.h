#pragma once

// Edits one of the player's tunes as ABC text, or adds new ones (several at once when the text
// holds several): the text is read again shortly after each change, what cannot be used is
// listed by line, and the tune may be moved into another key. A preview shows and plays it.
// New tunes may also come from files (MIDI, MusicXML, ABC), chosen or dropped on the dialog:
// each becomes ABC in the text box, for the player to check before it is added.

#include "music/abc.h"
#include "storage/melodies.h"

#include "music/instrumenttuning.h"

#include <QDialog>
#include <QList>
#include <QUrl>
#include <QTimer>

#include <optional>
#include <vector>

class MelodyPreview;
class NotePlayer;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class AbcTextEdit;
class QPushButton;

class MelodyEdit : public QDialog
{
    Q_OBJECT

public:
    enum Purpose : int
    {
        New = 0,
        Copy = 1,
        Edit = 2
    };

    MelodyEdit(NotePlayer* player, Purpose purpose, UserMelody melody, QWidget* parent = nullptr);
    // How loud tunes are played, 0 to 1, and the instrument they are shown and played for.
    void setVolume(float value);
    void setInstrument(const InstrumentTuning& played);

    std::vector<UserMelody> result() const;
    std::optional<int> chosenKey() const;
    bool isAddingSeveral() const;
    const abc::ParseResult& parsed() const { return parse; }

    // Reads the text again first, so what is kept is what the box shows.
    void accept() override;

    // Reads each file as a tune and adds its ABC to the text; says which could not be read and
    // why. For new tunes only.
    void addFiles(const QList<QUrl>& files);

public slots:
    void onFromFilesClicked();
    void reparse();
    void updatePreview();
    void populateKeys();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Purpose purpose;
    UserMelody given;
    abc::ParseResult parse;
    QTimer reparseTimer;
    bool keysFilled = false;

    QLineEdit* txtTitle = nullptr;
    QComboBox* cboKey = nullptr;
    AbcTextEdit* txtAbc = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblFiles = nullptr;
    QListWidget* lstWarnings = nullptr;
    QPushButton* cmdOk = nullptr;
    MelodyPreview* preview = nullptr;
};
