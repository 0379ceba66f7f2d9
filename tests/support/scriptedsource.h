#pragma once

// A recording device for tests: it hands out exactly the samples queued, and devices come and
// go as the test says. Header only; the listening library is the test's own link.

#include "listening/audiosource.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace testaudio {

// Devices that hand out exactly what the test queued, and come and go as the test says.
class ScriptedSource : public AudioSource
{
public:
    std::deque<float> queued;
    std::vector<std::string> devices = {"Scripted"};
    std::string open = "Scripted";
    DeviceMatch match = DeviceMatch::Default;
    DeviceChanges pending;

    bool reopenAudioStream(std::string_view name) override
    {
        const bool found = std::find(devices.begin(), devices.end(), name) != devices.end();
        if (devices.empty()) {
            match = name.empty() ? DeviceMatch::Default : DeviceMatch::NotFound;
            return false;
        }
        open = found ? std::string(name) : devices.front();
        match = name.empty() ? DeviceMatch::Default
                             : (found ? DeviceMatch::Exact : DeviceMatch::NotFound);
        return true;
    }
    std::size_t available() const override { return queued.size(); }
    std::size_t read(std::span<float> out) override
    {
        const std::size_t n = std::min(out.size(), queued.size());
        std::copy_n(queued.begin(), n, out.begin());
        queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    void discardBuffered() override { queued.clear(); }
    std::string getDeviceName() const override { return open; }
    DeviceMatch deviceMatch() const override { return match; }
    DeviceChanges takeDeviceChanges() override { return std::exchange(pending, {}); }
    std::vector<std::string> deviceNames() const override { return devices; }
    bool hasDevice(std::string_view name) const override
    {
        return name.empty() ? !devices.empty()
                            : std::find(devices.begin(), devices.end(), name) != devices.end();
    }
};

} // namespace testaudio
