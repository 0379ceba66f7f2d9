#pragma once

// The pitches the window hears, as the tuner and the editors listen to them: every detected
// note with its name and cents, and the end of each sound. The window owns one and forwards
// its question flow's signals into it.

#include <QObject>
#include <QString>

class PitchSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void pitchDetected(double frequency, const QString& noteName, int cents);
    void noSoundDetected();
};
