/*
 * Records through an SDL audio stream that is polled instead of calling back. Opening resolves a
 * device name to an id, falls back to the default device, and notes in match how the choice was
 * made. available and read then convert between SDL's byte counts and samples. takeDeviceChanges
 * drains SDL's hot-plug events and reports whether the open device has gone; reopening is left to
 * the caller.
 */
#include "listening/audiocapture.h"

#include "listening/devicematch.h"

#include <SDL3/SDL.h>
#include <SDL3/SDL_events.h>

#include <QCoreApplication>
#include <QDebug>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace {

// SDL converts from the device's own format to this one, so the rest of the class deals with a
// single layout.
constexpr SDL_AudioSpec kCaptureSpec = {SDL_AUDIO_F32, 1, AudioCapture::kSampleRate};
// The size of one mono F32 sample; it has to change together with kCaptureSpec.
constexpr int kBytesPerSample = 4;

// Call it straight after the failure, before another SDL call can replace the error text.
std::string sdlError(const char* what)
{
    return std::string(what) + SDL_GetError();
}

// Parallel lists: an index found in names also selects the id, so both must grow together.
struct DeviceList
{
    std::vector<SDL_AudioDeviceID> ids;
    std::vector<std::string> names;
};

// Every device in SDL's order, those without a name under a stand-in; nothing when the list
// cannot be read.
std::optional<DeviceList> readRecordingDevices()
{
    int count = 0;
    SDL_AudioDeviceID* ids = SDL_GetAudioRecordingDevices(&count);
    // Null means failure. A machine without recording devices gives an empty array instead, which
    // still has to be freed.
    if (!ids) {
        qWarning().noquote() << "SDL_GetAudioRecordingDevices failed:" << SDL_GetError();
        return std::nullopt;
    }
    DeviceList list;
    for (int i = 0; i < count; ++i) {
        list.ids.push_back(ids[i]);
        list.names.push_back(AudioCapture::deviceLabel(SDL_GetAudioDeviceName(ids[i]), ids[i]));
    }
    SDL_free(ids);
    return list;
}

} // namespace

std::string AudioCapture::deviceLabel(const char* name, std::uint32_t id)
{
    if (name && *name)
        return name;
    return QCoreApplication::translate("AudioCapture", "Unknown device %1").arg(id).toStdString();
}

AudioCapture::AudioCapture(int expectedSampleRate) : AudioCapture()
{
    if (expectedSampleRate != kSampleRate)
        qWarning().noquote() << "Audio capture runs at" << kSampleRate << "Hz, not"
                             << expectedSampleRate;
}

AudioCapture::AudioCapture()
{
    // SDL would otherwise take over SIGINT and SIGTERM, and the program could not be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO))
        throw std::runtime_error(sdlError("SDL_Init failed: "));
    if (!reopenAudioStream({})) {
        // The message is built before the subsystem shuts down, which could change SDL's error.
        // The shutdown is done here because a constructor that throws does not get its destructor
        // run.
        const std::string message = sdlError("SDL_OpenAudioDeviceStream failed: ");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(message);
    }
}

AudioCapture::~AudioCapture()
{
    // The stream has to go while the audio subsystem is still up.
    closeStream();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioCapture::closeStream()
{
    if (stream) {
        // Also closes the device, as SDL_OpenAudioDeviceStream ties it to the stream.
        SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }
}

bool AudioCapture::reopenAudioStream(std::string_view name)
{
    // The old stream is given up first, so a failed reopening does not bring it back.
    closeStream();

    SDL_AudioDeviceID id = SDL_AUDIO_DEVICE_DEFAULT_RECORDING;
    if (name.empty())
        match = DeviceMatch::Default;
    else
        id = resolveDeviceIdByName(name);

    // The null callback is what makes this a polled stream.
    stream = SDL_OpenAudioDeviceStream(id, &kCaptureSpec, nullptr, nullptr);
    if (!stream) {
        qWarning().noquote() << "Failed to open audio stream:" << SDL_GetError();
        qWarning().noquote() << "Attempting to open default audio stream.";
        // An Exact or Loose match is no longer true once the default device stands in for it.
        if (match != DeviceMatch::Default)
            match = DeviceMatch::NotFound;
        stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_RECORDING, &kCaptureSpec,
                                           nullptr, nullptr);
        if (!stream)
            return false;
    }

    // SDL opens the device of such a stream paused; without this call no samples would arrive.
    if (!SDL_ResumeAudioStreamDevice(stream))
        throw std::runtime_error(sdlError("SDL_ResumeAudioStreamDevice failed: "));

    if (const char* opened = SDL_GetAudioDeviceName(SDL_GetAudioStreamDevice(stream)))
        deviceName = opened;
    return true;
}

std::size_t AudioCapture::available() const
{
    if (!stream)
        return 0;
    // SDL gives -1 on failure, which is reported as nothing waiting.
    const int bytes = SDL_GetAudioStreamAvailable(stream);
    return bytes > 0 ? static_cast<std::size_t>(bytes) / kBytesPerSample : 0;
}

std::size_t AudioCapture::read(std::span<float> out)
{
    if (!stream || out.empty())
        return 0;
    // SDL counts in bytes: a span of 1024 samples asks for 4096. Fewer may come back, so callers
    // must use the returned count.
    const int bytes =
        SDL_GetAudioStreamData(stream, out.data(), static_cast<int>(out.size() * kBytesPerSample));
    if (bytes < 0)
        throw std::runtime_error(sdlError("SDL_GetAudioStreamData failed: "));
    return static_cast<std::size_t>(bytes) / kBytesPerSample;
}

void AudioCapture::discardBuffered()
{
    if (stream)
        SDL_ClearAudioStream(stream);
}

std::string AudioCapture::driverName()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "none";
}

// SDL packs the version into one number: 3002010 becomes 3.2.10.
std::string AudioCapture::sdlVersion()
{
    const int version = SDL_GetVersion();
    return std::to_string(SDL_VERSIONNUM_MAJOR(version)) + "." +
           std::to_string(SDL_VERSIONNUM_MINOR(version)) + "." +
           std::to_string(SDL_VERSIONNUM_MICRO(version));
}

std::vector<std::string> AudioCapture::recordingDeviceNames()
{
    auto list = readRecordingDevices();
    return list ? std::move(list->names) : std::vector<std::string>{};
}

// Besides the id it leaves its verdict in match. That starts as NotFound, so both early returns to
// the default device report it correctly.
SDL_AudioDeviceID AudioCapture::resolveDeviceIdByName(std::string_view name)
{
    match = DeviceMatch::NotFound;
    const auto list = readRecordingDevices();
    if (!list)
        return SDL_AUDIO_DEVICE_DEFAULT_RECORDING;

    const auto found = matchAudioDevice(name, list->names);
    const QString requested = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (!found) {
        QStringList available;
        for (const auto& n : list->names)
            available << QString::fromStdString(n);
        qWarning().noquote() << "Audio device" << requested
                             << "not found (or matched more than one device loosely), using the "
                                "default recording device. Available:"
                             << available.join(QStringLiteral(" | "));
        return SDL_AUDIO_DEVICE_DEFAULT_RECORDING;
    }
    if (found->exact) {
        match = DeviceMatch::Exact;
    } else {
        match = DeviceMatch::Loose;
        qInfo().noquote() << "Audio device" << requested << "found as"
                          << QString::fromStdString(list->names[found->index]);
    }
    return list->ids[found->index];
}

AudioSource::DeviceChanges AudioCapture::takeDeviceChanges()
{
    // Device hot-plug arrives as SDL events; the program has no SDL event loop, so they are
    // fetched here, from the poll.
    DeviceChanges changes;
    // Moves pending device notices into SDL's event queue, where the loop below can find them.
    SDL_PumpEvents();
    SDL_Event events[16];
    const SDL_AudioDeviceID open = stream ? SDL_GetAudioStreamDevice(stream) : 0;
    int count = 0;
    // The range covers added, removed and format changed, and leaves other event types queued.
    // Batches of 16 are taken until none is left; an error gives a negative count and also ends
    // the loop.
    while ((count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_EVENT_AUDIO_DEVICE_ADDED,
                                   SDL_EVENT_AUDIO_DEVICE_FORMAT_CHANGED)) > 0) {
        for (int i = 0; i < count; ++i) {
            const SDL_AudioDeviceEvent& e = events[i].adevice;
            // Playback devices and format changes are taken off the queue but do not count as a
            // change.
            if (!e.recording || e.type == SDL_EVENT_AUDIO_DEVICE_FORMAT_CHANGED)
                continue;
            changes.changed = true;
            if (e.type == SDL_EVENT_AUDIO_DEVICE_REMOVED && open != 0 && e.which == open)
                changes.openDeviceLost = true;
        }
    }
    // A removal of the physical device may name only it: look for the device by name too.
    if (changes.changed && stream && !deviceName.empty() && !hasDevice(deviceName))
        changes.openDeviceLost = true;
    return changes;
}

// Reads the device list anew on each call. A name that fits two devices only loosely counts as
// absent, just as it would when reopening.
bool AudioCapture::hasDevice(std::string_view name) const
{
    const auto names = recordingDeviceNames();
    return name.empty() ? !names.empty() : matchAudioDevice(name, names).has_value();
}
