#pragma once

// A microphone for end-to-end tests: keeps a named pipe fed in real time with quiet room noise,
// which SDL's disk driver reads as a recording device, and mixes into it whatever it is asked to
// play. The capture may close and reopen the pipe (a device change does); the feeder follows.

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testaudio {

class PipeMicrophone
{
public:
    explicit PipeMicrophone(std::string path);
    ~PipeMicrophone();
    PipeMicrophone(const PipeMicrophone&) = delete;
    PipeMicrophone& operator=(const PipeMicrophone&) = delete;

    const std::string& path() const { return fifo; }
    void play(const std::vector<float>& audio);
    // Whether some of what it was asked to play has not reached the pipe yet.
    bool isPlaying();
    // Stops what it plays with a fade short enough to be a damped string, long enough not to
    // click.
    void damp();

private:
    void run();
    void feed(void* file);

    std::string fifo;
    std::thread writer;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::deque<float> queued;
};

} // namespace testaudio
