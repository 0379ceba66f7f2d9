// The microphone's road to a note, fed scripted frames: no device, no timers, each case in
// milliseconds.

#include "listening/listeningpipeline.h"

#include "scriptedsource.h"
#include "testaudio.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

constexpr std::size_t kFrame = ListeningPipeline::kFrameSize;

struct Pipeline
{
    testaudio::ScriptedSource* source = new testaudio::ScriptedSource;
    ListeningPipeline pipeline{std::unique_ptr<AudioSource>(source)};

    // Queues one frame and polls once, which analyses it.
    void frame(const std::vector<float>& samples)
    {
        ASSERT_EQ(samples.size(), kFrame);
        source->queued.insert(source->queued.end(), samples.begin(), samples.end());
        pipeline.poll();
    }
};

std::vector<float> a4(std::size_t samples = kFrame)
{
    return testaudio::tone(440.0, 0.3f, samples);
}

// Quiet room noise with a note starting at `start`.
std::vector<float> attackAt(std::size_t start)
{
    auto frame = testaudio::noise(0.0005f, kFrame);
    const auto note = a4(kFrame - start);
    for (std::size_t i = 0; i < note.size(); ++i)
        frame[start + i] += note[i];
    return frame;
}

} // namespace

TEST(ListeningPipeline, TheExpectedNoteIsConfirmedInOneFrameOtherNotesInTwo)
{
    struct Row
    {
        const char* name;
        bool expected;
        int framesToConfirm;
    };
    for (const Row& row :
         {Row{"expected note, heard clearly", true, 1}, Row{"any other note", false, 2}}) {
        Pipeline p;
        p.pipeline.setExpectedNoteCheck([&](long midi) { return row.expected && midi == 69; });
        QSignalSpy played(&p.pipeline, &ListeningPipeline::notePlayed);
        QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
        int frames = 0;
        while (played.isEmpty() && frames < 3) {
            p.frame(a4());
            ++frames;
        }
        EXPECT_EQ(frames, row.framesToConfirm)
            << row.name << ", confidence " << p.pipeline.pitchDetector().diagnostics().confidence;
        ASSERT_FALSE(played.isEmpty()) << row.name;
        const auto note = played.first().at(0).value<PlayedNote>();
        EXPECT_EQ(note.note.midi, 69) << row.name;
        EXPECT_EQ(note.origin, NoteOrigin::Microphone) << row.name;
        EXPECT_EQ(heard.count(), frames) << "every analysed frame reports its note";
    }
}

TEST(ListeningPipeline, AnOnsetInTheSecondHalfOfAFrameBelongsToTheNextFrame)
{
    struct Row
    {
        const char* name;
        std::size_t attack;
        int onsetsAfterFirstFrame;
        int onsetsAfterSecondFrame;
    };
    const Row rows[] = {
        {"attack early in the frame", 1500, 1, 1},
        {"attack late in the frame", 6500, 0, 1},
    };
    for (const auto& row : rows) {
        Pipeline p;
        QSignalSpy onsets(&p.pipeline, &ListeningPipeline::onset);
        p.frame(testaudio::noise(0.0005f, kFrame)); // history for the onset detector
        onsets.clear();
        p.frame(attackAt(row.attack));
        EXPECT_EQ(onsets.count(), row.onsetsAfterFirstFrame) << row.name;
        p.frame(a4());
        EXPECT_EQ(onsets.count(), row.onsetsAfterSecondFrame) << row.name;
    }
}

TEST(ListeningPipeline, WhileTheProgramSoundsFramesAreDiscardedAndTheBacklogDrained)
{
    Pipeline p;
    bool sounding = true;
    p.pipeline.setSoundingCheck([&] { return sounding; });
    QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
    QSignalSpy samples(&p.pipeline, &ListeningPipeline::inputSamples);
    const auto tone = a4();
    p.source->queued.insert(p.source->queued.end(), tone.begin(), tone.end());
    p.frame(a4()); // two frames waiting: the first is discarded, the second drained with it
    EXPECT_EQ(heard.count(), 0);
    EXPECT_TRUE(p.source->queued.empty()) << "no backlog builds up";
    EXPECT_TRUE(samples.last().at(1).toBool()) << "the level meters are dimmed";

    sounding = false;
    p.frame(a4());
    EXPECT_EQ(heard.count(), 1) << "the first frame after the sound is analysed";
}

TEST(ListeningPipeline, WithMidiAsTheInputAudioIsReadAndThrownAway)
{
    Pipeline p;
    QSignalSpy finished(&p.pipeline, &ListeningPipeline::calibrationFinished);
    p.pipeline.start();
    EXPECT_TRUE(p.pipeline.isMeasuringNoise());
    p.pipeline.setMidiActive(true);
    EXPECT_FALSE(p.pipeline.isCalibrating()) << "keys need no noise floor";
    EXPECT_EQ(finished.count(), 1);
    QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
    p.frame(a4());
    EXPECT_EQ(heard.count(), 0);
    EXPECT_TRUE(p.source->queued.empty());
}

TEST(ListeningPipeline, ADeviceThatGoesIsStoodInForByTheDefaultUntilItComesBack)
{
    Pipeline p;
    p.source->devices = {"Built-in", "USB Mic"};
    p.pipeline.connectDevice("USB Mic");
    QSignalSpy lost(&p.pipeline, &ListeningPipeline::deviceLost);
    QSignalSpy back(&p.pipeline, &ListeningPipeline::deviceReturned);
    auto checkDevices = [&] {
        for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
            p.pipeline.poll();
    };

    p.source->devices = {"Built-in"};
    p.source->pending = {true, true};
    checkDevices();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.first().at(0).toString(), "USB Mic");
    EXPECT_EQ(lost.first().at(1).toString(), "Built-in");
    EXPECT_EQ(p.source->getDeviceName(), "Built-in");
    EXPECT_TRUE(p.pipeline.isMeasuringNoise()) << "the stand-in's floor is measured";

    p.source->pending = {true, false}; // another device came, not the one asked for
    checkDevices();
    EXPECT_TRUE(back.isEmpty());

    p.source->devices = {"Built-in", "USB Mic"};
    p.source->pending = {true, false};
    checkDevices();
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.first().at(0).toString(), "USB Mic");
    EXPECT_EQ(p.source->getDeviceName(), "USB Mic");
}

TEST(ListeningPipeline, WithNoDeviceLeftTheLossIsReportedAndListeningGoesOn)
{
    Pipeline p;
    p.pipeline.connectDevice("");
    QSignalSpy lost(&p.pipeline, &ListeningPipeline::deviceLost);
    QSignalSpy back(&p.pipeline, &ListeningPipeline::deviceReturned);
    p.source->devices.clear();
    p.source->pending = {true, true};
    for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
        p.pipeline.poll();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_TRUE(lost.first().at(1).toString().isEmpty()) << "nothing stands in";

    p.source->devices = {"Headset"};
    p.source->pending = {true, false};
    for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
        p.pipeline.poll();
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.first().at(0).toString(), "Headset") << "the new default is listened to";
}
