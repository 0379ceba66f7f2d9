// The macOS display-sleep assertion behind the screen-saver inhibitor, run here against the
// stand-in of the system's power management.

#include "platform/macpower.h"
#include "platform/screensaverinhibitor.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Global because Qt's message handler is a plain function pointer and cannot carry any state of
// its own.
QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

TEST(MacPlatform, TheDisplayIsKeptAwakeByOneAssertionWhileInhibited)
{
    // The list of held assertions outlives a single inhibitor, so the test makes sure that it
    // starts from none.
    ASSERT_TRUE(macpower::heldAssertions().empty());
    {
        ScreenSaverInhibitor inhibitor(ScreenSaverInhibitor::Backend::PowerAssertion);
        inhibitor.release(); // before anything is held: harmless
        ASSERT_TRUE(inhibitor.inhibit("Listening for audio/MIDI input"));
        ASSERT_TRUE(inhibitor.inhibit("again")); // already active: nothing new
        const auto held = macpower::heldAssertions();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].type, "PreventUserIdleDisplaySleep");
        EXPECT_EQ(held[0].level, 255u);
        // The first reason remains, which shows that the second call neither replaced the
        // assertion nor added one.
        EXPECT_EQ(held[0].name, "Listening for audio/MIDI input");
        inhibitor.release();
        inhibitor.release();
        EXPECT_TRUE(macpower::heldAssertions().empty());
        EXPECT_FALSE(inhibitor.isActive());
        // Taken again so that the destructor at the end of this block has something to release.
        ASSERT_TRUE(inhibitor.inhibit("Listening for audio/MIDI input"));
    }
    EXPECT_TRUE(macpower::heldAssertions().empty()) << "the destructor lets go";
}

TEST(MacPlatform, AFailedAssertionIsLoggedAndCostsOnlyTheInhibition)
{
    // Makes one creation fail and no more, so the second attempt below can succeed.
    macpower::failNextCreate(-536870199);
    g_warnings.clear();
    const auto previous = qInstallMessageHandler(collect);
    ScreenSaverInhibitor inhibitor(ScreenSaverInhibitor::Backend::PowerAssertion);
    EXPECT_FALSE(inhibitor.inhibit("Listening for audio/MIDI input"));
    // Put back right after the failing call. Nothing between the two handler calls can leave the
    // test early, so the collector never stays installed.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(inhibitor.isActive());
    EXPECT_EQ(g_warnings, QStringList{"IOPMAssertionCreateWithName failed: -536870199"});
    EXPECT_TRUE(inhibitor.inhibit("Listening for audio/MIDI input"))
        << "the next attempt may succeed";
}

} // namespace
