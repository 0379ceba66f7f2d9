/*
 * Plays sound from memory into a ListeningPipeline and collects the notes it decides. The pipeline
 * owns the source, while the run keeps a raw pointer to it so it can append the next piece before
 * each poll. One second of background goes in first, and its length is then taken off the reported
 * positions, so they count from the start of the recording.
 */
#include "pipelinerun.h"

#include "listening/audiosource.h"
#include "listening/listeningpipeline.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr std::size_t kPoll = AudioSource::kSampleRate / 100;

// A device that has recorded what the run has handed it so far, and nothing more.
class RecordingSource : public AudioSource
{
public:
    void deliver(std::span<const float> samples)
    {
        waiting.insert(waiting.end(), samples.begin(), samples.end());
    }

    bool reopenAudioStream(std::string_view) override { return true; }
    std::size_t available() const override { return waiting.size() - readAt; }
    std::size_t read(std::span<float> out) override
    {
        const std::size_t n = std::min(out.size(), available());
        std::copy_n(waiting.begin() + std::ptrdiff_t(readAt), n, out.begin());
        readAt += n;
        // Once everything is read the buffer is emptied, so it does not grow with the recording as
        // long as the reader keeps up; otherwise readAt marks the first unread sample.
        if (readAt == waiting.size())
            waiting.clear(), readAt = 0;
        return n;
    }
    void discardBuffered() override { waiting.clear(), readAt = 0; }
    std::string getDeviceName() const override { return "recording"; }
    DeviceMatch deviceMatch() const override { return DeviceMatch::Default; }
    DeviceChanges takeDeviceChanges() override { return {}; }
    bool hasDevice(std::string_view) const override { return true; }
    std::vector<std::string> deviceNames() const override { return {"recording"}; }

private:
    std::vector<float> waiting;
    std::size_t readAt = 0;
};

} // namespace

std::vector<DecidedNote> listenThroughPipeline(std::span<const float> recording,
                                               std::span<const float> background, int lowestMidi,
                                               int highestMidi, double* cpuSeconds)
{
    auto* source = new RecordingSource;
    ListeningPipeline pipeline{std::unique_ptr<AudioSource>(source)};
    pipeline.setLowestNote(lowestMidi);
    pipeline.setHighestNote(highestMidi);
    pipeline.startCalibration();

    std::vector<DecidedNote> decided;
    // Captured by reference below: 0 during the background, then the background's length. At 48000
    // samples a second, a note decided at 52800 is reported at 4800, and an onset placed inside
    // the background comes out negative.
    std::int64_t start = 0;
    QObject::connect(
        &pipeline, &ListeningPipeline::noteDecided,
        [&](const PlayedNote& note, std::int64_t sample, std::int64_t onset) {
            decided.push_back({sample - start, static_cast<long>(note.note.midi), onset - start});
        });
    auto play = [&](std::span<const float> audio) {
        for (std::size_t at = 0; at < audio.size(); at += kPoll) {
            // The last piece may be short: with pieces of 480, 1000 samples arrive as 480, 480 and
            // 40.
            source->deliver(audio.subspan(at, std::min(kPoll, audio.size() - at)));
            pipeline.poll();
        }
    };
    // A second of background (silence after a shorter one) to measure.
    std::vector<float> second(AudioSource::kSampleRate, 0.0f);
    std::copy_n(background.begin(), std::min(background.size(), second.size()), second.begin());
    play(second);
    start = static_cast<std::int64_t>(second.size());
    // Processor time of the whole process, added to the caller's figure so that several runs sum
    // up.
    const std::clock_t before = std::clock();
    play(recording);
    if (cpuSeconds)
        *cpuSeconds += double(std::clock() - before) / CLOCKS_PER_SEC;
    return decided;
}
