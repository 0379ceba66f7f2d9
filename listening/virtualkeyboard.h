#pragma once

// The computer keyboard as a MIDI keyboard: letter keys (and clicks on drawn piano keys) become
// note-ons and note-offs. The MIDI input lists it as the port "Computer Keyboard" and forwards
// its notes like a hardware device's. One program-wide instance; GUI thread only.

#include <QObject>

#include <map>
#include <vector>

class VirtualKeyboard : public QObject
{
    Q_OBJECT

public:
    static constexpr int kKeyCount = 18;
    static constexpr int kLowestBase = 24;
    static constexpr int kHighestBase = 96;

    explicit VirtualKeyboard(QObject* parent = nullptr);

    // The key's place in the row A W S E D F T G Y H U J K O L P ; ' (Qt key codes), or -1.
    static int keyOffset(int key);

    int baseNote() const { return base; }
    int velocity() const { return velocityNow; }
    bool isOpen() const { return openCount > 0; }
    bool isHeld(int note) const { return heldNotes.count(note) > 0; }

    void shiftOctave(int n);
    void changeVelocity(int n);
    // True when the key belongs to the keyboard, so the caller consumes the event.
    bool keyPress(int key, bool autoRepeat);
    bool keyRelease(int key, bool autoRepeat);
    void hold(int note);
    void unhold(int note);
    void pressNote(int note) { hold(note); }
    void releaseNote(int note) { unhold(note); }
    // Ends every note a letter key holds, so none stays stuck when the focus moves.
    void releaseKeys();
    // Moves the visible octave so most of `notes` can be played.
    void fitNotes(const std::vector<int>& notes);

    void open();
    void close();

signals:
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void changed();
    void openChanged(bool open);

private:
    int base = 60;
    int velocityNow = 100;
    int openCount = 0;
    std::map<int, int> keysDown;  // key code -> the note it started
    std::map<int, int> heldNotes; // note -> how many sources hold it
};

VirtualKeyboard& appVirtualKeyboard();
