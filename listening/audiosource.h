#pragma once

// Where the listening pipeline gets its samples: mono 32-bit float at 48000 Hz, polled from
// the GUI thread. AudioCapture is the real one, on SDL; tests hand the pipeline a script.

#include "listening/devicematch.h"
#include "listening/samplerate.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

class AudioSource
{
public:
    static constexpr int kSampleRate = kListeningSampleRate;

    virtual ~AudioSource() = default;

    // Opens the named device (empty: the default). False when no stream could be opened.
    virtual bool reopenAudioStream(std::string_view name) = 0;
    virtual std::size_t available() const = 0;          // samples waiting
    virtual std::size_t read(std::span<float> out) = 0; // samples copied
    virtual void discardBuffered() = 0;
    // The name of the device actually opened.
    virtual std::string getDeviceName() const = 0;
    virtual DeviceMatch deviceMatch() const = 0;

    // What happened to the recording devices since the last call: whether any came or went,
    // and whether the open one went (its stream then gives nothing more).
    struct DeviceChanges
    {
        bool changed = false;
        bool openDeviceLost = false;
    };
    virtual DeviceChanges takeDeviceChanges() = 0;
    // Whether a device of this name (exactly, or loosely as reopening finds it) is there now;
    // for an empty name, whether there is any device to be the default.
    virtual bool hasDevice(std::string_view name) const = 0;
    // The devices there are, in the system's order.
    virtual std::vector<std::string> deviceNames() const = 0;
};
