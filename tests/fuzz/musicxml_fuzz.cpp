// libFuzzer target for the MusicXML import, plain and compressed: any bytes must be read or
// refused without a crash, a hang or unbounded memory, and a tune that is read must write ABC
// that reads back as one tune.

#include "tests/fuzz/importfuzz.h"
#include "tuneimport/musicxmlimport.h"
#include "tuneimport/mxlarchive.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

using importfuzz::refused;
using importfuzz::writtenAndRead;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::string error;
    if (bytes.startsWith("PK")) {
        const auto score = mxl::scoreOf(bytes, &error);
        if (!score)
            return refused(error);
        bytes = *score;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto tune = musicxml::read(buffer, "Fuzzed", &error);
    if (!tune)
        return refused(error);
    bool hasNote = false;
    for (const auto& measure : tune->measures)
        for (const auto& sound : measure.sounds)
            hasNote = hasNote || sound.midi.has_value();
    const auto back = writtenAndRead(*tune);
    if (!back)
        return 0;
    if (hasNote && back->tunes.size() != 1)
        std::abort();
    return 0;
}
