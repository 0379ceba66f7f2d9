#pragma once

// The one path of played notes. A source reports, on the GUI thread and in this order within
// one step: the start of a new note, the note while it sounds (again at every analysed frame or
// poll), and silence once nothing sounds. The microphone pipeline and the held-key source
// (MIDI, computer keyboard, drawn keys) are the two kinds; the question flow listens to both.

#include "listening/playednote.h"

#include <QObject>

class NoteSource : public QObject
{
    Q_OBJECT

public:
    // Every source looks at its input this often, so a key and a sung note are equally quick.
    static constexpr int kPollIntervalMs = 10;

    using QObject::QObject;

signals:
    // The microphone heard an attack: a note starts, its pitch not yet known.
    void onset();
    // A key went down: a note starts, its pitch known at once.
    void keyPressed(const PlayedNote& note);
    // A confirmed note that is sounding now.
    void notePlayed(const PlayedNote& note);
    // Nothing sounds.
    void silence();
};
