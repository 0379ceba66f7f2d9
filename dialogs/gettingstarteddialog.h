#pragma once

// The first-run guide: what to check before playing; the instrument played and a first range
// that suits a beginner; the input (a microphone, a MIDI keyboard or the computer's keyboard)
// with a level meter and advice on the level; and how to learn (the staff or the fretboard,
// with or without the note's name under the staff).

#include "storage/instrumentinputs.h"
#include "widgets/vumeter.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class GettingStartedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GettingStartedDialog(QWidget* parent = nullptr);

    // The device listened to; a MIDI keyboard has no level, so the meter hides.
    void setInput(const QString& name, bool midi);
    // Fed by the window while the dialog is open.
    VuMeter* vuMeter() const { return meter; }

    // The instruments offered (id and name) and the one in use; `beginnerText` names the
    // beginner's range of an instrument ("E2 to G4").
    void setInstruments(const std::vector<std::pair<int, QString>>& instruments, int current,
                        std::function<QString(int)> beginnerText);
    int instrument() const;
    // Start on a beginner's range of the instrument chosen.
    bool beginnerRange() const;
    void setBeginnerRange(bool on);

    using Input = InputKind;
    void setInputKind(Input input);
    Input inputKind() const;

    // A word about the input under the level meter, until the input changes.
    void showInputNote(const QString& text);

    // The staff's question names the note under it.
    bool showNoteName() const;
    void setShowNoteName(bool on);

    bool dontShowAgain() const;
    void setDontShowAgain(bool on);
    // True: "Learn the fretboard".
    bool fretboardView() const;
    void setFretboardView(bool on);

    // The guide, with the product's name in it.
    static QString guideHtml();
    // The advice for a level state (`noisy`: the meter's high-background-noise latch).
    static QString hintFor(VuMeter::LevelState state, bool noisy);

signals:
    void settingsClicked();
    // The player chose another kind of input: the window listens to it, and says so again.
    void inputKindChosen(Input input);

private:
    void showHint(VuMeter::LevelState state);
    void showBeginnerText();

    QComboBox* cboInstrument = nullptr;
    QCheckBox* chkBeginner = nullptr;
    std::function<QString(int)> beginnerTextOf;
    QRadioButton* rdoMicrophone = nullptr;
    QRadioButton* rdoMidi = nullptr;
    QRadioButton* rdoComputerKeyboard = nullptr;
    QCheckBox* chkNoteName = nullptr;
    QLabel* lblInput = nullptr;
    VuMeter* meter = nullptr;
    QLabel* lblHint = nullptr;
    QRadioButton* rdoStaff = nullptr;
    QRadioButton* rdoFretboard = nullptr;
    QCheckBox* chkDontShow = nullptr;
};
