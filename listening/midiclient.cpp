/*
 * Makes RtMidi input clients and lists their ports, turning RtMidi's exceptions into log lines and
 * plain results. Opening a client first asks the API held in a function-wide static, then walks
 * the compiled ones. The static is shared by the callers, so one caller's fallback becomes the
 * next one's first try.
 */
#include "listening/midiclient.h"

#include <rtmidi/RtMidi.h>

#include <QDebug>

#include <atomic>

namespace {

constexpr auto kClientName = "RtMidi Input Client";
constexpr unsigned kQueueSizeLimit = 100;

std::unique_ptr<RtMidiIn> tryApi(RtMidi::Api api, std::string& error)
{
    try {
        return std::make_unique<RtMidiIn>(api, kClientName, kQueueSizeLimit);
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

} // namespace

std::unique_ptr<RtMidiIn> openMidiInClient(const char* what)
{
    // The API that worked last time is asked first, so a machine without the system's first
    // choice does not retry (and log) it for every client.
    static std::atomic<RtMidi::Api> known{RtMidi::UNSPECIFIED};
    std::string error;
    if (auto client = tryApi(known, error))
        return client;
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (const RtMidi::Api api : apis) {
        // The dummy API gives a client without any ports, so accepting it would pass for working
        // MIDI.
        if (api == RtMidi::RTMIDI_DUMMY)
            continue;
        std::string apiError;
        if (auto client = tryApi(api, apiError)) {
            known = api;
            qInfo().noquote() << what << "uses"
                              << QString::fromStdString(RtMidi::getApiDisplayName(api))
                              << "after:" << QString::fromStdString(error);
            return client;
        }
    }
    // This is the first attempt's error; those of the APIs tried after it are dropped.
    qWarning().noquote() << what << "unavailable:" << QString::fromStdString(error);
    return nullptr;
}

std::vector<std::string> midiPortNames(RtMidiIn& client)
{
    std::vector<std::string> names;
    try {
        const unsigned count = client.getPortCount();
        // A failure part-way keeps the names read so far; they are still the first ports, so a
        // name's index stays its port number.
        for (unsigned i = 0; i < count; ++i)
            names.push_back(client.getPortName(i));
    } catch (const RtMidiError& e) {
        qWarning().noquote() << "MIDI ports unreadable:" << QString::fromStdString(e.getMessage());
    }
    return names;
}
