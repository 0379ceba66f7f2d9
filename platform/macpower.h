#pragma once

// The two calls of macOS power management the program makes, behind names of our own: hold an
// assertion that keeps the display awake, and let it go. On macOS they are IOKit's
// IOPMAssertionCreateWithName and IOPMAssertionRelease (macpower_apple.cpp); elsewhere a
// stand-in keeps the assertions in memory (macpower_standin.cpp), so the code that uses them
// builds and runs, and its tests can see what is held.

#include <QString>

#include <cstdint>
#include <vector>

namespace macpower {

using AssertionId = std::uint32_t;

inline constexpr int kSuccess = 0;
inline constexpr std::uint32_t kLevelOn = 255;
inline constexpr auto kPreventUserIdleDisplaySleep = "PreventUserIdleDisplaySleep";

// kSuccess and the new assertion's id, or the system's error code.
int createAssertion(const QString& type, std::uint32_t level, const QString& name, AssertionId* id);
int releaseAssertion(AssertionId id);

// The stand-in's view, for tests (empty on macOS, where the system keeps them).
struct HeldAssertion
{
    AssertionId id;
    QString type;
    std::uint32_t level;
    QString name;
};
std::vector<HeldAssertion> heldAssertions();
// The next create fails with `code` (the stand-in only).
void failNextCreate(int code);

} // namespace macpower
