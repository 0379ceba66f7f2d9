#pragma once

// The inputs there are to choose from: the recording devices and the MIDI ports, each in the
// system's order. The input controller, which owns the live input, makes them; the dialogs that
// offer a choice show them.

#include <QStringList>

#include <functional>

struct DeviceLists
{
    QStringList audio;
    QStringList midi;
};

// Lists the inputs when asked (a dialog's list is made again when the player asks to look).
using ListDevices = std::function<DeviceLists()>;
