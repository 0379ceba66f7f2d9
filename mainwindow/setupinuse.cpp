#include "mainwindow/setupinuse.h"

#include "storage/appsettings.h"
#include "storage/instruments.h"

const InstrumentTuning& currentInstrument(const AppSettings& settings)
{
    return appInstruments().byId(settings.instrumentId);
}

PresetKey currentPresetKey(const AppSettings& settings)
{
    return {settings.keyFifths, settings.scaleType, settings.instrumentId};
}
