#pragma once

// The setup in use, as a settings record has it: the instrument played, and the key,
// scale and instrument its boxes are remembered under. The window hands these to the parts that
// need them; no part below the window looks them up.

#include "music/instrumenttuning.h"
#include "storage/preset.h"

class Instruments;
struct AppSettings;

const InstrumentTuning& currentInstrument(const Instruments& instruments,
                                          const AppSettings& settings);
PresetKey currentPresetKey(const AppSettings& settings);
