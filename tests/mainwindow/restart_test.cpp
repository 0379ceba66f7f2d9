/*
 * Checks which executable a restart command names, and that the program's own path is dropped from
 * its arguments.
 */
#include "process/restart.h"

#include <gtest/gtest.h>

TEST(Restart, StartsTheAppImageWhenThereIsOneWithTheSameArguments)
{
    const QStringList arguments = {"/usr/bin/pelicorda", "-style", "fusion"};
    EXPECT_EQ(
        restartCommand("/home/u/Pelicorda.AppImage", "/tmp/.mount/usr/bin/pelicorda", arguments),
        (RestartCommand{"/home/u/Pelicorda.AppImage", {"-style", "fusion"}}));
    // An empty first path means no AppImage, so the second is started.
    EXPECT_EQ(restartCommand("", "/usr/bin/pelicorda", arguments),
              (RestartCommand{"/usr/bin/pelicorda", {"-style", "fusion"}}));
    // A lone program path leaves no arguments.
    EXPECT_EQ(restartCommand("", "/usr/bin/pelicorda", {"/usr/bin/pelicorda"}),
              (RestartCommand{"/usr/bin/pelicorda", {}}));
}
