#pragma once

// What the editors need of the window's listening, to set a note by playing it: the detected
// pitches, whether a MIDI keyboard is in use, the range of notes the detector looks for, and the
// inputs there are to choose from.

#include "listening/devicelists.h"

class PitchSignals;

class PitchListener
{
public:
    // Every note heard, and the end of each sound.
    virtual PitchSignals* pitchSource() = 0;
    virtual bool isMidiInUse() const = 0;
    virtual void setDetectableRange(int lowest, int highest) = 0;
    // Back to the current instrument's range.
    virtual void resetDetectionRange() = 0;
    virtual DeviceLists deviceLists() const = 0;

protected:
    ~PitchListener() = default;
};
