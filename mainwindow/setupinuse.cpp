/*
 * Works out the instrument and the preset key from the settings passed in, and keeps nothing
 * between calls.
 */
#include "mainwindow/setupinuse.h"

#include "storage/appsettings.h"
#include "storage/instruments.h"

const InstrumentTuning& currentInstrument(const Instruments& instruments,
                                          const AppSettings& settings)
{
    return instruments.byId(settings.instrumentId);
}

PresetKey currentPresetKey(const AppSettings& settings)
{
    return {settings.keyFifths, settings.scaleType, settings.instrumentId};
}
