#pragma once

// Edits one of the player's tunes as ABC text, or adds new ones (several at once when the text
// holds several): the text is read again shortly after each change, what cannot be used is
// listed by line, and the tune may be moved into another key. A preview shows and plays it.

#include "music/abc.h"
#include "storage/melodies.h"

#include <QDialog>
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

    std::vector<UserMelody> result() const;
    std::optional<int> chosenKey() const;
    bool isAddingSeveral() const;
    const abc::ParseResult& parsed() const { return parse; }

    // Reads the text again first, so what is kept is what the box shows.
    void accept() override;

public slots:
    void reparse();
    void updatePreview();
    void populateKeys();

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
    QListWidget* lstWarnings = nullptr;
    QPushButton* cmdOk = nullptr;
    MelodyPreview* preview = nullptr;
};
