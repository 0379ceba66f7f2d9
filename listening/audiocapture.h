#pragma once

// One recording stream on an audio input device: mono 32-bit float at 48000 Hz, polled from
// the GUI thread. SDL buffers what arrives between polls; there is no callback and no thread
// of our own. All calls come from the GUI thread.

#include <SDL3/SDL_audio.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class DeviceMatch : int {
    Default = 0,  // no name asked for: the default recording device
    Exact = 1,    // a device with exactly the stored name
    Loose = 2,    // the one device whose name matches loosely
    NotFound = 3, // not found, ambiguous, unreadable list or failed to open: the default
};

class AudioCapture
{
public:
    static constexpr int kSampleRate = 48000;

    // The rate argument is ignored: capture always runs at kSampleRate. Throws
    // std::runtime_error when SDL's audio cannot start or no stream opens at all.
    explicit AudioCapture(int sampleRate);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Opens the named device (empty: the default), falling back to the default when the named
    // one cannot be opened. False only when even the default fails; the capture then has no
    // stream and reports nothing available. Throws when the device cannot be resumed.
    bool reopenAudioStream(std::string_view name);

    std::size_t available() const;            // samples waiting
    std::size_t read(std::span<float> out);   // samples copied; throws on a failed read
    void discardBuffered();

    std::string getDeviceName() const { return deviceName; }
    DeviceMatch deviceMatch() const { return match; }
    bool isOpen() const { return stream != nullptr; }

    // The recording devices in SDL's order; empty, with a warning, when unreadable.
    static std::vector<std::string> recordingDeviceNames();

private:
    SDL_AudioDeviceID resolveDeviceIdByName(std::string_view name);
    void closeStream();

    SDL_AudioStream* stream = nullptr;
    std::string deviceName;
    DeviceMatch match = DeviceMatch::Default;
};
