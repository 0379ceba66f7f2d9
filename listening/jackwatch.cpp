#include "listening/jackwatch.h"

#include <jack/jack.h>

#include <QDebug>

#include <atomic>

namespace jackwatch {

namespace {

constexpr auto kClientName = "Pelicorda watch";

std::atomic<bool> g_serverGone{false};
std::atomic<bool> g_changed{false};
jack_client_t* g_client = nullptr;
int g_epoch = 0;

void onShutdown(void*)
{
    g_serverGone = true;
    g_changed = true;
}

void onPortRegistration(jack_port_id_t, int, void*)
{
    g_changed = true;
}

// Notices of a dead client are never answered: it is left as it is (closing it would call into
// a server that is gone).
void noticeStop()
{
    if (g_client && g_serverGone) {
        g_client = nullptr;
        ++g_epoch;
        qWarning() << "The JACK server stopped: its MIDI ports are gone";
    }
}

} // namespace

bool watch()
{
    static const bool quiet = [] {
        // Looking for a server that is not there is the usual case: libjack need not say so.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        return true;
    }();
    (void)quiet;
    noticeStop();
    if (g_client)
        return true;
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!client)
        return false;
    g_serverGone = false;
    jack_on_shutdown(client, &onShutdown, nullptr);
    jack_set_port_registration_callback(client, &onPortRegistration, nullptr);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return false;
    }
    g_client = client;
    if (g_epoch > 0) {
        g_changed = true;
        qInfo() << "The JACK server is back";
    }
    return true;
}

int serverEpoch()
{
    noticeStop();
    return g_epoch;
}

bool takeChanges()
{
    noticeStop();
    return g_changed.exchange(false);
}

} // namespace jackwatch
