#pragma once

// The fixture of a window test that plays no sound: a clean settings store before and after,
// and SDL's silent driver.

#include "testsettings.h"

#include <SDL3/SDL_hints.h>

#include <gtest/gtest.h>

namespace testsupport {

struct SilentWindowTest : ::testing::Test
{
    void SetUp() override
    {
        resetStoredSettings();
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    }
    void TearDown() override { resetStoredSettings(); }
};

} // namespace testsupport
