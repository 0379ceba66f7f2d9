#pragma once

// The Mini MIDI Player: the chosen MIDI input (a keyboard or the computer keyboard) played
// through a synthesizer of its own, with a SoundFont instrument, a velocity boost, chords of a
// key below a split point, and a metronome.

#include "music/splitchords.h"

#include "music/scale.h"
#include "storage/appsettings.h"

#include <QDialog>

#include <memory>
#include <optional>

class MidiDetector;
class MidiPort;
class NotePlayer;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class MidiPlayer : public QDialog
{
    Q_OBJECT

public:
    struct TimeSignature
    {
        const char* text;
        int beatsPerBar;
        int ticksPerBeat;
    };
    static const std::vector<TimeSignature>& timeSignatures();

    // What the player starts from: its own choices of last time, and what it takes of the
    // window's setup.
    struct Setup
    {
        MidiPlayerChoices choices;
        std::string midiDevice; // the keyboard in use, offered first
        int keyFifths = 0;
        music::ScaleType scale = music::ScaleType::Major;
        bool majorDominant = false; // a minor key's V chord is major
    };

    // Plays what arrives on `port`, which the input controller lends; the player chooses and
    // opens one of its ports.
    MidiPlayer(const Setup& setup, std::unique_ptr<MidiPort> port, QWidget* parent = nullptr);
    ~MidiPlayer() override;

    // The player's choices as it leaves them, for the next opening.
    const MidiPlayerChoices& choices() const { return chosen; }

    // The velocity a key struck at `midiVelocity` sounds at, with the boost slider's value.
    static float boostedVelocity(int midiVelocity, int boost);

public slots:
    void startDetecting();
    void listenTo(int index);
    void onNoteOn(int note, int velocity);
    void onNoteOff(int note);
    void applyChords();
    void applyMetronome();

private:
    void fillDevices();
    void fillInstruments();
    void playChord(int note, float velocity);
    splitchords::Key chordKey() const;

    std::unique_ptr<MidiPort> input;
    std::unique_ptr<MidiDetector> detector;
    std::unique_ptr<NotePlayer> player;
    HeldChords heldChords;

    QComboBox* cboDevice = nullptr;
    QPushButton* cmdDetect = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNote = nullptr;
    QSlider* sldBoost = nullptr;
    QComboBox* cboInstrument = nullptr;
    QComboBox* cboTimeSignature = nullptr;
    QSpinBox* spnTempo = nullptr;
    QPushButton* cmdMetronome = nullptr;
    QCheckBox* chkChords = nullptr;
    QComboBox* cboSplit = nullptr;
    QLabel* lblKey = nullptr;
    QComboBox* cboKey = nullptr;
    QCheckBox* chkSevenths = nullptr;
    Setup setup;
    MidiPlayerChoices chosen;
};
