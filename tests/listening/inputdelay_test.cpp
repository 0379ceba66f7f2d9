// The input's delay, measured by playing along with clicks: through the listening pipeline, on
// a synthetic guitar the detector was never tuned on, with the player's aim scattered either
// side of each click.

#include "listening/inputdelay.h"
#include "listening/listeningpipeline.h"

#include "scriptedsource.h"
#include "syntheticinstruments.h"
#include "testaudio.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kRate = testaudio::kRate;

// The onsets the pipeline puts on a recording, in milliseconds from its start.
std::vector<double> onsetsHeardIn(const std::vector<float>& audio)
{
    auto* source = new testaudio::ScriptedSource;
    ListeningPipeline pipeline{std::unique_ptr<AudioSource>(source)};
    std::vector<double> onsets;
    QObject::connect(&pipeline, &ListeningPipeline::noteDecided,
                     [&](const PlayedNote&, std::int64_t, std::int64_t onsetSample) {
                         onsets.push_back(1000.0 * double(onsetSample) / kRate);
                     });
    constexpr std::size_t kPoll = kRate / 100;
    for (std::size_t at = 0; at < audio.size(); at += kPoll) {
        const auto end = audio.begin() + std::ptrdiff_t(std::min(audio.size(), at + kPoll));
        source->queued.insert(source->queued.end(), audio.begin() + std::ptrdiff_t(at), end);
        pipeline.poll();
    }
    return onsets;
}

} // namespace

TEST(InputDelay, PlayingAlongWithTheClicksRecoversTheDelayAddedToTheAudio)
{
    // Where the player aims, each side of the click; their median is on it.
    const double aimMs[inputdelay::kClicks] = {-12, 9, -5, 12, 0, -9, 5, 0};
    const int notes[inputdelay::kClicks] = {55, 59, 62, 67, 62, 59, 55, 50};
    const std::vector<double> clicks = inputdelay::clickTimesMs();
    for (const double delayMs : {40.0, 120.0}) {
        constexpr double kLeadMs = 500.0; // quiet before the first click
        std::vector<float> audio(std::size_t((kLeadMs + clicks.back() + 1500.0) * kRate / 1000),
                                 0.0f);
        for (int i = 0; i < inputdelay::kClicks; ++i) {
            synthetic::NoteShape shape;
            shape.heldSeconds = 0.55; // rings into the next beat's attack
            shape.tailSeconds = 0.3;
            shape.seed = std::uint32_t(i + 1);
            const auto note = synthetic::render(synthetic::Instrument::Guitar, notes[i], shape);
            const auto at =
                std::size_t((kLeadMs + clicks[std::size_t(i)] + delayMs + aimMs[i]) * kRate / 1000);
            for (std::size_t k = 0; k < note.size() && at + k < audio.size(); ++k)
                audio[at + k] += note[k];
        }
        audio = testaudio::add(std::move(audio), testaudio::noise(0.0005f, audio.size()));

        std::vector<double> onsets = onsetsHeardIn(audio);
        for (double& onset : onsets)
            onset -= kLeadMs;
        const auto measured = inputdelay::measure(clicks, onsets);
        ASSERT_TRUE(measured) << delayMs << " ms: " << onsets.size() << " onsets heard";
        EXPECT_NEAR(*measured, delayMs, 5.0) << "added " << delayMs << " ms";
    }
}

TEST(InputDelay, TooFewNotesWithTheClicksMeasureNothing)
{
    const std::vector<double> clicks = inputdelay::clickTimesMs();
    struct Row
    {
        const char* name;
        std::vector<double> onsets;
        std::optional<double> delay;
    };
    const Row rows[] = {
        {"nothing played", {}, std::nullopt},
        {"four notes of eight", {60, 810, 1560, 2310}, std::nullopt},
        {"five, and a note far between the clicks", {60, 810, 1560, 2310, 3060, 3400}, 60.0},
        {"every click, one played early", {-30, 810, 1560, 2310, 3060, 3810, 4560, 5310}, 60.0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(inputdelay::measure(clicks, row.onsets), row.delay) << row.name;
}
