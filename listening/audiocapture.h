#pragma once

// One recording stream on an audio input device: mono 32-bit float at 48000 Hz, polled from
// the GUI thread. SDL buffers what arrives between polls; there is no callback and no thread
// of our own. All calls come from the GUI thread.

#include "listening/audiosource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_AudioStream; // SDL stays behind the capture: its users never include it

class AudioCapture : public AudioSource
{
public:
    // Opens the default recording device at kSampleRate. Throws std::runtime_error when SDL's
    // audio cannot start or no stream opens at all.
    AudioCapture();
    // The same; the rate is fixed at kSampleRate, so the argument only documents the caller's
    // expectation.
    explicit AudioCapture(int expectedSampleRate);
    ~AudioCapture() override;
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Opens the named device (empty: the default), falling back to the default when the named
    // one cannot be opened. False only when even the default fails; the capture then has no
    // stream and reports nothing available. Throws when the device cannot be resumed.
    bool reopenAudioStream(std::string_view name) override;

    std::size_t available() const override;
    std::size_t read(std::span<float> out) override; // throws on a failed read
    void discardBuffered() override;

    std::string getDeviceName() const override { return deviceName; }
    DeviceMatch deviceMatch() const override { return match; }
    DeviceChanges takeDeviceChanges() override;
    bool hasDevice(std::string_view name) const override;
    std::vector<std::string> deviceNames() const override { return recordingDeviceNames(); }
    bool isOpen() const { return stream != nullptr; }

    // The recording devices in SDL's order; empty, with a warning, when unreadable.
    static std::vector<std::string> recordingDeviceNames();
    // A device's name in the lists: SDL's, or "Unknown device <id>" when SDL has none for it.
    static std::string deviceLabel(const char* name, std::uint32_t id);
    // For the system report: SDL's audio driver in use ("none" before one is), and the
    // version of the SDL library the program runs with, as "3.2.10".
    static std::string driverName();
    static std::string sdlVersion();

private:
    std::uint32_t resolveDeviceIdByName(std::string_view name); // an SDL_AudioDeviceID
    void closeStream();

    SDL_AudioStream* stream = nullptr;
    std::string deviceName;
    DeviceMatch match = DeviceMatch::Default;
};
