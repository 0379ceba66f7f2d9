// Where there is no macOS runtime: the launch notification and the quit event come from tests.

#include "platform/appleevents.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace appleevents {

namespace {

bool g_launched = false;
std::vector<std::function<void()>> g_waiting;
std::function<void()> g_quitHandler;

} // namespace

bool hasFinishedLaunching()
{
    return g_launched;
}

void whenFinishedLaunching(std::function<void()> then)
{
    g_waiting.push_back(std::move(then));
}

void setQuitEventHandler(std::function<void()> handler)
{
    g_quitHandler = std::move(handler);
}

void terminateApplication()
{
    QCoreApplication::quit();
}

void finishLaunching()
{
    g_launched = true;
    for (auto& then : std::exchange(g_waiting, {}))
        then();
}

void sendQuitEvent()
{
    if (g_quitHandler)
        g_quitHandler();
}

} // namespace appleevents
