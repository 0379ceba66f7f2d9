#include "pipemicrophone.h"

#include "testaudio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace testaudio {

PipeMicrophone::PipeMicrophone(std::string path) : fifo(std::move(path))
{
    mkfifo(fifo.c_str(), 0600);
    writer = std::thread([this] { run(); });
}

PipeMicrophone::~PipeMicrophone()
{
    stopping = true;
    // Opening and closing the read end wakes a writer that waits for a reader, and breaks the
    // pipe under one that is writing.
    const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (unblock >= 0)
        ::close(unblock);
    writer.join();
}

void PipeMicrophone::play(const std::vector<float>& audio)
{
    std::lock_guard lock(mutex);
    queued.insert(queued.end(), audio.begin(), audio.end());
}

bool PipeMicrophone::isPlaying()
{
    std::lock_guard lock(mutex);
    return !queued.empty();
}

void PipeMicrophone::damp()
{
    constexpr std::size_t kFade = 480; // 10 ms
    std::lock_guard lock(mutex);
    if (queued.size() > kFade)
        queued.resize(kFade);
    for (std::size_t i = 0; i < queued.size(); ++i)
        queued[i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(kFade);
}

void PipeMicrophone::run()
{
    std::signal(SIGPIPE, SIG_IGN);
    while (!stopping) {
        FILE* out = std::fopen(fifo.c_str(), "wb"); // blocks until the capture opens it
        if (!out)
            return;
        // The smallest pipe the kernel allows holds 21 ms of sound, so what has left the queue
        // has been heard (a default pipe would hold a third of a second more).
        ::fcntl(fileno(out), F_SETPIPE_SZ, 4096);
        feed(out);
        std::fclose(out);
    }
}

void PipeMicrophone::feed(void* file)
{
    FILE* out = static_cast<FILE*>(file);
    constexpr std::size_t kBlock = 480; // 10 ms
    constexpr auto kBlockTime = std::chrono::milliseconds(10);
    std::uint32_t seed = 1;
    // A microphone delivers its sound as the clock runs: each block is written at its moment,
    // so the capture (which would read as fast as its driver's whole-millisecond sleeps let
    // it, about 1% fast) hears the sound when it is played. One far behind (the machine
    // stalled) starts the count again rather than rushing to catch up.
    auto due = std::chrono::steady_clock::now();
    while (!stopping) {
        std::this_thread::sleep_until(due);
        due += kBlockTime;
        if (std::chrono::steady_clock::now() - due > 10 * kBlockTime)
            due = std::chrono::steady_clock::now();
        auto block = noise(0.0003f, kBlock, seed++);
        {
            std::lock_guard lock(mutex);
            for (float& x : block) {
                if (queued.empty())
                    break;
                x += queued.front();
                queued.pop_front();
            }
        }
        if (std::fwrite(block.data(), sizeof(float), block.size(), out) != block.size())
            return;
        std::fflush(out);
    }
}

} // namespace testaudio
