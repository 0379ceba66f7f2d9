#include "listening/notestabilizer.h"
#include "listening/onsetdetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds whole blocks of a constant amplitude; returns which blocks reported an onset.
std::vector<int> feedBlocks(OnsetDetector& detector, const std::vector<float>& amplitudes)
{
    std::vector<int> onsets;
    for (std::size_t b = 0; b < amplitudes.size(); ++b) {
        for (std::size_t i = 0; i < OnsetDetector::kBlock; ++i) {
            if (detector.feed(amplitudes[b]))
                onsets.push_back(static_cast<int>(b));
        }
    }
    return onsets;
}

} // namespace

TEST(OnsetDetector, ARiseAgainstThreeBlocksEarlierAboveTheThreshold)
{
    OnsetDetector detector;
    detector.threshold = -60.0;
    // -80 dB blocks, then a jump to -20 dB held, then another jump after the hold-off.
    const std::vector<int> onsets =
        feedBlocks(detector, {1e-4f, 1e-4f, 1e-4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,
                              0.1f, 0.5f});
    EXPECT_EQ(onsets, (std::vector<int>{3, 12}));
    EXPECT_TRUE(detector.hasRise);
    EXPECT_NEAR(detector.maxRise, 60.0, 0.01);
}

TEST(OnsetDetector, NothingBelowTheThresholdOrWithoutHistory)
{
    OnsetDetector quiet;
    quiet.threshold = -10.0; // the jump to -20 dB stays below it
    EXPECT_TRUE(feedBlocks(quiet, {1e-4f, 1e-4f, 1e-4f, 0.1f}).empty());

    OnsetDetector fresh;
    EXPECT_TRUE(feedBlocks(fresh, {1e-4f, 0.5f}).empty()) << "three blocks of history are needed";

    OnsetDetector cleared;
    feedBlocks(cleared, {1e-4f, 1e-4f, 1e-4f});
    cleared.clear();
    EXPECT_TRUE(feedBlocks(cleared, {0.5f}).empty());
}

TEST(NoteStabilizer, TwoAgreeingFramesMakeANoteStable)
{
    NoteStabilizer s;
    const music::Note a = music::noteFromMidi(57, 0);
    const music::Note b = music::noteFromMidi(59, 0);
    EXPECT_FALSE(s.update(a));
    EXPECT_EQ(s.update(a), a);
    EXPECT_EQ(s.update(b), a) << "the previous note stands while the new one is confirmed";
    EXPECT_EQ(s.update(b), b);
    s.clear();
    EXPECT_FALSE(s.update(b));

    // Same name and octave count as the same note, whatever the cents.
    music::Note sharpA = music::frequencyToNote(222.0, 0);
    s.clear();
    s.update(a);
    EXPECT_EQ(s.update(sharpA)->cents, sharpA.cents);
}
