// libFuzzer target for the MIDI import: any bytes must be read or refused without a crash, a
// hang or unbounded memory, and a tune that is read must come back from its ABC note for note.

#include "tests/fuzz/importfuzz.h"
#include "tuneimport/midifile.h"
#include "tuneimport/midiimport.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using importfuzz::refused;
using importfuzz::writtenAndRead;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const auto file =
        midifile::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!file)
        return refused(error);
    const auto tune = midiimport::toTune(*file, "Fuzzed", &error);
    if (!tune)
        return refused(error);
    // The notes the reader should find: each sound that does not continue a tied one.
    std::vector<int> expected;
    bool tied = false;
    for (const auto& measure : tune->measures)
        for (const auto& sound : measure.sounds) {
            if (sound.midi && !tied)
                expected.push_back(*sound.midi);
            tied = sound.midi && sound.tiedToNext;
        }
    const auto back = writtenAndRead(*tune);
    if (!back)
        return 0;
    if (back->tunes.size() != 1)
        std::abort();
    const std::vector<int>& notes = back->tunes.front().notes;
    if (expected.size() <= abc::kMaxNotes && notes != expected)
        std::abort();
    return 0;
}
