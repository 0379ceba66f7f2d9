#pragma once

// What the import fuzz targets share: how a refusal and a written tune are checked.

#include "tuneimport/abcwriter.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace importfuzz {

// A refusal must say why.
inline int refused(const std::string& error)
{
    if (error.empty())
        std::abort();
    return 0;
}

// The tune written as ABC and read back; nothing when the writer refuses lengths whose
// arithmetic leaves 64 bits, as the import then reports.
inline std::optional<abc::ParseResult> writtenAndRead(const tuneimport::ImportedTune& tune)
{
    try {
        return abc::parse(tuneimport::writeAbc(tune));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

} // namespace importfuzz
