// libFuzzer target for the ABC reader: any text must parse without a crash, a hang or
// unbounded memory, and what comes back must keep its promises.

#include "music/abc.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const abc::ParseResult result = abc::parse(text);
    for (const auto& tune : result.tunes) {
        if (tune.notes.empty() || tune.notes.size() > abc::kMaxNotes ||
            tune.notes.size() != tune.times.size())
            std::abort();
        if (tune.title.empty() || tune.key.fifths < -7 || tune.key.fifths > 7)
            std::abort();
    }
    abc::Key key;
    abc::readKey(text.substr(0, 64), key);
    return 0;
}
