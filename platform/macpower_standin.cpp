// Where there is no macOS power management: assertions are kept in memory.

#include "platform/macpower.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace macpower {

namespace {

std::mutex g_mutex;
std::vector<HeldAssertion> g_held;
AssertionId g_next = 1;
// A code other than kSuccess waits here for the next createAssertion, which then returns it and
// holds nothing.
int g_failure = kSuccess;

} // namespace

int createAssertion(const QString& type, std::uint32_t level, const QString& name, AssertionId* id)
{
    std::lock_guard lock(g_mutex);
    // The exchange disarms the failure while reporting it, so one failNextCreate fails one create.
    // On this path neither *id nor g_next changes.
    if (g_failure != kSuccess)
        return std::exchange(g_failure, kSuccess);
    *id = g_next++;
    g_held.push_back({*id, type, level, name});
    return kSuccess;
}

int releaseAssertion(AssertionId id)
{
    std::lock_guard lock(g_mutex);
    const auto it = std::find_if(g_held.begin(), g_held.end(),
                                 [id](const HeldAssertion& a) { return a.id == id; });
    if (it == g_held.end())
        return -1; // no such assertion
    g_held.erase(it);
    return kSuccess;
}

std::vector<HeldAssertion> heldAssertions()
{
    std::lock_guard lock(g_mutex);
    // The copy is made under the lock, so the caller can walk it while other threads create and
    // release.
    return g_held;
}

void failNextCreate(int code)
{
    std::lock_guard lock(g_mutex);
    g_failure = code;
}

} // namespace macpower
