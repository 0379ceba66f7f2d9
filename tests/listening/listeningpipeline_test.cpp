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

// The pipeline's own frame size, so that one queued block of this length is exactly one analysis.
constexpr std::size_t kFrame = ListeningPipeline::kFrameSize;
constexpr std::size_t kRate = testaudio::kRate;

// Wraps a pipeline around a scripted source. The pipeline owns the source through the unique_ptr;
// the raw pointer only lets a test queue samples and change devices, and is valid as long as the
// pipeline lives. It must be declared first, because the pipeline is built from it.
struct Pipeline
{
    testaudio::ScriptedSource* source = new testaudio::ScriptedSource;
    ListeningPipeline pipeline{std::unique_ptr<AudioSource>(source)};

    // Queues one frame and polls once, which analyses it.
    void frame(const std::vector<float>& samples)
    {
        // A block of another length would leave samples waiting or complete no frame, and the
        // counts in the tests would drift. A failed ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(samples.size(), kFrame);
        source->queued.insert(source->queued.end(), samples.begin(), samples.end());
        pipeline.poll();
    }

    // Hands the audio over as a device would, 10 ms for each poll.
    void listen(const std::vector<float>& samples)
    {
        constexpr std::size_t kPoll = kRate / 100;
        for (std::size_t at = 0; at < samples.size(); at += kPoll) {
            // The last piece may be shorter than 10 ms; the minimum keeps the end iterator inside
            // the samples.
            const auto end = samples.begin() + std::ptrdiff_t(std::min(samples.size(), at + kPoll));
            source->queued.insert(source->queued.end(), samples.begin() + std::ptrdiff_t(at), end);
            pipeline.poll();
        }
    }
};

std::vector<float> a4(std::size_t samples = kFrame)
{
    return testaudio::tone(440.0, 0.3f, samples);
}

} // namespace

TEST(ListeningPipeline, EachNoteIsPlayedOnceSoonAfterItStartsAndItsFramesFollow)
{
    // A4 struck, C5 slurred to, C5 struck again after a gap of 50 ms, then quiet.
    struct Part
    {
        double hz;
        std::size_t samples;
    };
    // A frequency of 0 marks silence. The sounding parts start at 0.5, 1.0 and 1.55 seconds, and
    // these positions are kept as the true onsets against which the decisions are timed.
    const Part parts[] = {{0, kRate / 2},  {440.0, kRate / 2},  {523.25, kRate / 2},
                          {0, kRate / 20}, {523.25, kRate / 2}, {0, kRate / 2}};
    std::vector<float> audio;
    std::vector<std::size_t> onsets;
    for (const Part& part : parts) {
        if (part.hz > 0)
            onsets.push_back(audio.size());
        const auto sound = part.hz > 0 ? testaudio::tone(part.hz, 0.3f, part.samples)
                                       : std::vector<float>(part.samples, 0.0f);
        audio.insert(audio.end(), sound.begin(), sound.end());
    }
    audio = testaudio::add(std::move(audio), testaudio::noise(0.0005f, audio.size()));

    Pipeline p;
    p.pipeline.startCalibration();
    p.listen(testaudio::noise(0.0005f, kRate, 3));
    ASSERT_FALSE(p.pipeline.isCalibrating()) << "a second of input is measured";

    // Sample positions count from the first input the pipeline read, which includes the second
    // used for calibration. Taking kRate off makes them comparable with the onsets, which count
    // from the start of the audio.
    std::vector<std::pair<long, std::int64_t>> decided;
    QObject::connect(&p.pipeline, &ListeningPipeline::noteDecided,
                     [&](const PlayedNote& note, std::int64_t sample) {
                         EXPECT_EQ(note.origin, NoteOrigin::Microphone);
                         decided.emplace_back(note.note.midi, sample - kRate);
                     });
    // The spies are attached after calibration, so they count only what the played audio causes.
    QSignalSpy played(&p.pipeline, &ListeningPipeline::notePlayed);
    QSignalSpy started(&p.pipeline, &ListeningPipeline::onset);
    QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
    QSignalSpy quiet(&p.pipeline, &ListeningPipeline::silence);
    p.listen(audio);

    const long expected[] = {69, 72, 72};
    ASSERT_EQ(decided.size(), 3u);
    for (std::size_t i = 0; i < decided.size(); ++i) {
        EXPECT_EQ(decided[i].first, expected[i]) << "note " << i;
        // From the true start of the note to the decision. It must be above zero, as a note cannot
        // be decided before it sounds, and at most 60 ms, which is six polls of 10 ms.
        const double ms = 1000.0 * double(decided[i].second - std::int64_t(onsets[i])) / kRate;
        EXPECT_GT(ms, 0.0) << "note " << i;
        EXPECT_LE(ms, 60.0) << "note " << i;
    }
    EXPECT_EQ(started.count(), 3) << "each new note starts with an onset";
    EXPECT_GT(played.count(), 3) << "full frames of the note sounding play it again";
    EXPECT_GT(heard.count(), 0) << "frames report their notes for intonation";
    EXPECT_GE(quiet.count(), 1) << "the end of the last note is silence";
}

TEST(ListeningPipeline, WhileTheProgramSoundsFramesAreDiscardedAndTheBacklogDrained)
{
    Pipeline p;
    // The check holds a reference to this variable, so changing it later in the test is what ends
    // the program's sound.
    bool sounding = true;
    p.pipeline.setSoundingCheck([&] { return sounding; });
    QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
    QSignalSpy samples(&p.pipeline, &ListeningPipeline::inputSamples);
    const auto tone = a4();
    // Queued without a poll, so that the poll made by the next call finds two whole frames
    // waiting.
    p.source->queued.insert(p.source->queued.end(), tone.begin(), tone.end());
    p.frame(a4()); // two frames waiting: the first is discarded, the second drained with it
    EXPECT_EQ(heard.count(), 0);
    EXPECT_TRUE(p.source->queued.empty()) << "no backlog builds up";
    EXPECT_TRUE(samples.last().at(1).toBool()) << "the level meters are dimmed";

    sounding = false;
    // Exactly one frame is heard. Had any sound from before been left in the queue, it would have
    // been analysed as if it were played.
    p.frame(a4());
    EXPECT_EQ(heard.count(), 1) << "the first frame after the sound is analysed";
}

TEST(ListeningPipeline, WithMidiAsTheInputAudioIsReadAndThrownAway)
{
    Pipeline p;
    QSignalSpy finished(&p.pipeline, &ListeningPipeline::calibrationFinished);
    p.pipeline.start();
    EXPECT_TRUE(p.pipeline.isMeasuringNoise());
    // Switching to MIDI in the middle of the noise measurement must end it and still announce the
    // end once, or whoever waits for the signal would wait for ever.
    p.pipeline.setMidiActive(true);
    EXPECT_FALSE(p.pipeline.isCalibrating()) << "keys need no noise floor";
    EXPECT_EQ(finished.count(), 1);
    QSignalSpy heard(&p.pipeline, &ListeningPipeline::frameHeard);
    p.frame(a4());
    EXPECT_EQ(heard.count(), 0);
    // The audio has to be read even though it is not used, or the queue would grow for as long as
    // MIDI is the input.
    EXPECT_TRUE(p.source->queued.empty());
}

TEST(ListeningPipeline, ADeviceThatGoesIsStoodInForByTheDefaultUntilItComesBack)
{
    Pipeline p;
    p.source->devices = {"Built-in", "USB Mic"};
    p.pipeline.connectDevice("USB Mic");
    QSignalSpy lost(&p.pipeline, &ListeningPipeline::deviceLost);
    QSignalSpy back(&p.pipeline, &ListeningPipeline::deviceReturned);
    // Polls for one whole interval of the device check, so that a change scripted just before is
    // sure to be noticed.
    auto checkDevices = [&] {
        for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
            p.pipeline.poll();
    };

    p.source->devices = {"Built-in"};
    // The source's two flags are scripted together with its device list: both are set where the
    // device in use goes, and only the first where a device merely arrives.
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
    // An empty name asks for the default device and no particular one, which decides below what
    // counts as a return.
    p.pipeline.connectDevice("");
    QSignalSpy lost(&p.pipeline, &ListeningPipeline::deviceLost);
    QSignalSpy back(&p.pipeline, &ListeningPipeline::deviceReturned);
    p.source->devices.clear();
    p.source->pending = {true, true};
    for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
        p.pipeline.poll();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_TRUE(lost.first().at(1).toString().isEmpty()) << "nothing stands in";

    // This device was never there before, but the request was for the default, so the first one to
    // appear satisfies it and is reported as the return.
    p.source->devices = {"Headset"};
    p.source->pending = {true, false};
    for (int i = 0; i < ListeningPipeline::kDeviceCheckPolls; ++i)
        p.pipeline.poll();
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.first().at(0).toString(), "Headset") << "the new default is listened to";
}
