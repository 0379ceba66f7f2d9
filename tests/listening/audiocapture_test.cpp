// AudioCapture against SDL's real drivers: the dummy driver (silence) and the disk driver,
// which plays a file into the genuine capture path. Each test runs in its own process, so
// the driver chosen by one cannot leak into another.

#include "listening/audiocapture.h"

#include "testaudio.h"

#include <SDL3/SDL_hints.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void useDriver(const char* driver)
{
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, driver);
}

// Reads until `wanted` samples have come or the time is up.
std::vector<float> readFor(AudioCapture& capture, std::size_t wanted, int timeoutMs)
{
    std::vector<float> got;
    std::vector<float> block(4096);
    QElapsedTimer clock;
    clock.start();
    while (got.size() < wanted && clock.elapsed() < timeoutMs) {
        const std::size_t n = capture.read(block);
        got.insert(got.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        if (n == 0)
            QThread::msleep(5);
    }
    return got;
}

} // namespace

TEST(AudioCapture, DummyDriverOpensTheDefaultDeviceAndGivesSilence)
{
    useDriver("dummy");
    AudioCapture capture(44100); // the rate argument is ignored
    EXPECT_TRUE(capture.isOpen());
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::Default);
    EXPECT_FALSE(capture.getDeviceName().empty());

    const auto samples = readFor(capture, 4800, 3000);
    ASSERT_GE(samples.size(), 4800u);
    for (const float x : samples)
        ASSERT_EQ(x, 0.0f);
}

TEST(AudioCapture, ReadReturnsOnlyWhatIsBuffered)
{
    useDriver("dummy");
    AudioCapture capture(48000);
    capture.discardBuffered();
    const std::size_t waiting = capture.available();
    std::vector<float> huge(48000 * 10);
    const std::size_t n = capture.read(huge);
    EXPECT_LT(n, huge.size());
    EXPECT_GE(n, waiting);
    EXPECT_EQ(capture.read(std::span<float>{}), 0u);
}

TEST(AudioCapture, FindsStoredNamesExactlyLooselyOrFallsBackToTheDefault)
{
    useDriver("dummy");
    AudioCapture capture(48000);
    const auto names = AudioCapture::recordingDeviceNames();
    ASSERT_FALSE(names.empty());
    const std::string name = names.front();

    ASSERT_TRUE(capture.reopenAudioStream(name));
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::Exact);
    EXPECT_EQ(capture.getDeviceName(), name);

    std::string renamed = "2- ";
    for (const char ch : name)
        renamed += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(capture.reopenAudioStream(renamed));
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::Loose);
    EXPECT_EQ(capture.getDeviceName(), name);

    ASSERT_TRUE(capture.reopenAudioStream("No Such Microphone"));
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::NotFound);
    EXPECT_TRUE(capture.isOpen());

    ASSERT_TRUE(capture.reopenAudioStream(""));
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::Default);
}

TEST(AudioCapture, DiskDriverDeliversARecordingSampleForSample)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("input.raw").toStdString();
    // A rising ramp makes any lost, repeated or converted sample show.
    std::vector<float> recording(24000);
    for (std::size_t i = 0; i < recording.size(); ++i)
        recording[i] = float(i % 2000) / 2000.0f - 0.5f;
    testaudio::writeRaw(path, recording);

    useDriver("disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, path.c_str());
    AudioCapture capture(48000);
    EXPECT_EQ(capture.deviceMatch(), DeviceMatch::Default);

    const auto samples = readFor(capture, recording.size() + 2400, 5000);
    ASSERT_GE(samples.size(), recording.size());
    for (std::size_t i = 0; i < recording.size(); ++i)
        ASSERT_EQ(samples[i], recording[i]) << "sample " << i;
    // After the file, the driver goes on with silence.
    for (std::size_t i = recording.size(); i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << "sample " << i;
}

TEST(AudioCapture, NoRecordingDeviceIsAnError)
{
    useDriver("disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_INPUT_FILE, "/nonexistent/folder/input.raw");
    try {
        AudioCapture capture(48000);
        FAIL() << "a capture without any device was made";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("SDL_OpenAudioDeviceStream failed: ", 0), 0u)
            << e.what();
    }
}

// A recording device SDL reports without a name was left out of every list, so it could never be
// chosen. It is listed under its id.
TEST(AudioCapture, ADeviceWithoutANameIsListedUnderItsId)
{
    EXPECT_EQ(AudioCapture::deviceLabel("USB Microphone", 3), "USB Microphone");
    EXPECT_EQ(AudioCapture::deviceLabel(nullptr, 7), "Unknown device 7");
    EXPECT_EQ(AudioCapture::deviceLabel("", 9), "Unknown device 9");
}
