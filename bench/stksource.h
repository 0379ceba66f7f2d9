#pragma once

// Notes from the physical models of the Synthesis ToolKit (Debian's libstk-dev), which share
// nothing with any sample set: a plucked string for the guitar and the bass, a stiff string
// (its partials stretched) for the piano, a bowed string with vibrato for the violin, the
// formant voice for both voices and an FM electric piano. The last two read STK's rawwaves,
// which Debian ships in the `stk` package.

#include "corpussources.h"

#include <optional>
#include <string>
#include <vector>

namespace corpus {

// The source, or nothing when STK or its rawwaves are not here (a line in `skipped` says why).
std::optional<Source> stkSource(std::vector<std::string>& skipped);

} // namespace corpus
