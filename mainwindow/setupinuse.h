#pragma once

// The setup in use, as the window's settings record has it: the instrument played, and the key,
// scale and instrument its boxes are remembered under. The window hands these to the parts that
// need them; no part below the window looks them up.

#include "music/instrumenttuning.h"
#include "storage/preset.h"

const InstrumentTuning& currentInstrument();
PresetKey currentPresetKey();
