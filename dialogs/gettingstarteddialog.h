#pragma once

// The first-run guide: what to check before playing, the input with a level meter and advice on
// the level, and a choice of learning style (the staff or the fretboard).

#include "widgets/vumeter.h"

#include <QDialog>

class QCheckBox;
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

private:
    void showHint(VuMeter::LevelState state);

    QLabel* lblInput = nullptr;
    VuMeter* meter = nullptr;
    QLabel* lblHint = nullptr;
    QRadioButton* rdoStaff = nullptr;
    QRadioButton* rdoFretboard = nullptr;
    QCheckBox* chkDontShow = nullptr;
};
