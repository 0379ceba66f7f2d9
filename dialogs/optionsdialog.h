#pragma once

// The settings dialog: the input (a recording device, or a MIDI device found by playing a note
// on it), the sound-effect volume, the guitar display, display choices, the update check and,
// under Wayland, the XWayland switch. It changes the settings record only on OK; the input
// chosen is handed back for the window to connect, since connecting is the window's job.

#include "listening/devicelists.h"
#include "storage/appsettings.h"
#include "storage/instrumentinputs.h"

#include <QDialog>

#include <optional>

class MidiDetector;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class UpdateChecker;

class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDetectTimeoutMs = 10000;

    // Edits a copy of `current`, handed back by settings() after OK; `devices` lists the inputs
    // to choose from, each time the dialog shows them.
    OptionsDialog(const AppSettings& current, ListDevices devices, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // The input chosen before the dialog, shown as the choice even while its device is away.
    void setStoredInput(const InstrumentInput& stored);
    // After OK: the input to listen to, and the settings as edited.
    const InstrumentInput& chosenInput() const { return input; }
    const AppSettings& settings() const { return edited; }
    // The Wayland tab is shown only in a Wayland session.
    static bool isWaylandSession();

    void populateAudioDevices();
    void populateMidiDevices();
    // The window's update checker, for the Updates tab's status and "Check Now".
    void setUpdateChecker(UpdateChecker* checker);
    void showUpdateStatus();

public slots:
    void onOkClicked();
    void onDetectMidiClicked();

private:
    QWidget* buildSignalInTab();
    QWidget* buildAudioOutTab();
    QWidget* buildGuitarTab();
    QWidget* buildMiscellaneousTab();
    QWidget* buildUpdatesTab();
    QWidget* buildWaylandTab();
    void restoreControls();
    // The devices there are, each with its name as data, and the stored one when it is not
    // there, as not connected: OK without a change keeps it.
    void listDevices(QComboBox* combo, const QStringList& present, const QString& stored);

    QTabWidget* tabs = nullptr;
    QRadioButton* rdoAudio = nullptr;
    QRadioButton* rdoMidi = nullptr;
    QComboBox* cboAudioDevice = nullptr;
    QComboBox* cboMidiDevice = nullptr;
    QPushButton* cmdDetectMidi = nullptr;
    QLabel* lblInstructions = nullptr;
    QSlider* sldVolume = nullptr;
    QCheckBox* chkFretboard = nullptr;
    QCheckBox* chkNameStrings = nullptr;
    QCheckBox* chkGuitarNotation = nullptr;
    QCheckBox* chkNoteName = nullptr;
    QCheckBox* chkTuningFeedback = nullptr;
    QCheckBox* chkMajorDominant = nullptr;
    QCheckBox* chkShowScale = nullptr;
    QLabel* lblScaleLabels = nullptr;
    QComboBox* cboScaleLabels = nullptr;
    QLabel* lblLatestVersion = nullptr;
    QPushButton* cmdCheckNow = nullptr;
    QCheckBox* chkCheckUpdates = nullptr;
    QCheckBox* chkHeadphones = nullptr;
    QCheckBox* chkXWayland = nullptr;
    AppSettings edited;
    ListDevices listDevicesNow;
    MidiDetector* detector = nullptr;
    UpdateChecker* updates = nullptr;
    InstrumentInput input;
};
