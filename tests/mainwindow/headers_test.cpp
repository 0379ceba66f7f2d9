// The window composes parts; its header names them without pulling in the libraries behind
// them, so widget code never builds against a device API by accident. This file fails to
// compile when it does.

#include "mainwindow/mainwindow.h"

#if defined(SDL_stdinc_h_) || defined(SDL_audio_h_)
#error "mainwindow.h includes an SDL header"
#endif
#if defined(RTMIDI_H)
#error "mainwindow.h includes RtMidi"
#endif
#if defined(_FLUIDSYNTH_H)
#error "mainwindow.h includes FluidSynth"
#endif
