/*
 * Picks bytes, KB or MB by size, in steps of 1024, then rounds.
 */
#include "storage/sizetext.h"

#include <fmt/format.h>

std::string sizeText(long long bytes)
{
    constexpr long long kKilobyte = 1024, kMegabyte = 1024 * 1024;
    if (bytes < kKilobyte)
        return fmt::format("{} bytes", bytes);
    // Adding half a kilobyte rounds to the nearest: 1536 gives 2 KB, 1048575 gives 1024 KB.
    if (bytes < kMegabyte)
        return fmt::format("{} KB", (bytes + kKilobyte / 2) / kKilobyte);
    const double megabytes = double(bytes) / double(kMegabyte);
    // A tenth where it tells: 1.5 MB, but 200 MB.
    return megabytes < 10.0 ? fmt::format("{:.1f} MB", megabytes)
                            : fmt::format("{:.0f} MB", megabytes);
}
