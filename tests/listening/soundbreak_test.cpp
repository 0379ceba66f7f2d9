#include "listening/soundbreak.h"

#include "testaudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = testaudio::kRate;

// How many breaks are heard, asking every 512 samples as the tracker does.
int breaksHeard(const std::vector<float>& audio, double lowestHz)
{
    SoundBreak breaks(lowestHz);
    int heard = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        breaks.feed(audio[i]);
        if ((i + 1) % 512 == 0 && breaks.heard())
            ++heard;
    }
    return heard;
}

// A sung A4 shaped by `gain` (0..1 by time in seconds), in white noise 20 dB under it.
std::vector<float> sung(double seconds, double (*gain)(double))
{
    auto audio = testaudio::tone(440.0, 0.1f, static_cast<std::size_t>(seconds * kRate),
                                 {1.0f, 0.6f, 0.4f, 0.2f});
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] *= static_cast<float>(gain(double(i) / kRate));
    return testaudio::add(std::move(audio), testaudio::noise(0.01f, audio.size(), 3));
}

} // namespace

TEST(SoundBreak, IsHeardOnceWhereANoteBreaksOffAndIsSungAgainNotInOneThatWavers)
{
    struct Case
    {
        const char* name;
        double (*gain)(double);
        int breaks;
    };
    const Case cases[] = {
        // Cut over 15 ms, then sung again, swelling over 80 ms: the noise fills the break.
        {"sung again",
         [](double t) {
             if (t < 0.5)
                 return std::min(1.0, (0.5 - t) / 0.015);
             return std::min(1.0, (t - 0.5) / 0.08);
         },
         1},
        // Two voices beating 16 dB deep, four times a second: deep, but not sudden.
        {"beating", [](double t) { return 0.575 + 0.425 * std::cos(2 * std::numbers::pi * 4 * t); },
         0},
        // A note fading away fast, 60 dB a second.
        {"fading", [](double t) { return std::pow(10.0, -3.0 * t); }, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(breaksHeard(sung(1.0, c.gain), 196.0), c.breaks) << c.name;
}
