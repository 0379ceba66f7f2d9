#include "mainwindow/setupinuse.h"

#include "storage/appsettings.h"
#include "storage/instruments.h"

const InstrumentTuning& currentInstrument()
{
    return appInstruments().byId(g_appSettings.instrumentId);
}

PresetKey currentPresetKey()
{
    return {g_appSettings.keyFifths, g_appSettings.scaleType, g_appSettings.instrumentId};
}
