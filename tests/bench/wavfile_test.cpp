/*
 * Tests readWav on files made in a temporary directory: PCM files built byte by byte, a tone from
 * the shared helper, and input that must be refused. The result is a variant, so a test tells
 * success from failure by whether it holds a WavAudio or an error string.
 */
#include "wavfile.h"

#include "testaudio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A hand-made WAV: 16-bit PCM or 8-bit, any channel count, with a chosen declared data size.
std::string pcmWav(std::uint16_t bits, std::uint16_t channels, std::uint32_t rate,
                   const std::vector<std::int16_t>& samples, std::uint32_t declaredBytes = 0)
{
    std::string body;
    // Each sample is stored as two bytes, low byte first, whatever `bits` says; that argument
    // changes only the header.
    for (const auto s : samples) {
        body += static_cast<char>(s & 0xFF);
        body += static_cast<char>((s >> 8) & 0xFF);
    }
    // WAV numbers are little-endian: 48000, or 0xBB80, becomes the bytes 80 BB 00 00.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Zero means the true size. The 4000 passed below is declared over a body of two samples, 4
    // bytes.
    const std::uint32_t dataBytes = declaredBytes ? declaredBytes : std::uint32_t(body.size());
    // The 36 counts the bytes between the RIFF size field and the samples: 4 for "WAVE", 24 for
    // the format chunk and 8 for the data chunk's header.
    return "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) +
           u32(rate) + u32(rate * channels * bits / 8) + u16(std::uint16_t(channels * bits / 8)) +
           u16(bits) + "data" + u32(dataBytes) + body;
}

} // namespace

TEST(WavFile, ReadsPcmAndFloatAndRejectsWhatItCannotRead)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const std::string& bytes) {
        const std::string path = dir.filePath(name).toStdString();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before readWav opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };

    // Stereo 16-bit is mixed to mono.
    const auto stereo =
        readWav(write("stereo.wav", pcmWav(16, 2, 48000, {16384, 0, -32768, -32768})));
    ASSERT_TRUE(std::holds_alternative<WavAudio>(stereo)) << std::get<std::string>(stereo);
    EXPECT_EQ(std::get<WavAudio>(stereo).rate, 48000);
    // Each pair is averaged and scaled by 32768: (16384 + 0) / 2 / 32768 is 0.25, and two samples
    // of -32768 give -1.
    EXPECT_EQ(std::get<WavAudio>(stereo).samples, (std::vector<float>{0.25f, -1.0f}));

    const std::vector<float> tone = testaudio::tone(440.0, 0.5f, 100);
    const std::string floatPath = dir.filePath("float.wav").toStdString();
    testaudio::writeWav(floatPath, tone, 44100);
    const auto floats = readWav(floatPath);
    ASSERT_TRUE(std::holds_alternative<WavAudio>(floats));
    EXPECT_EQ(std::get<WavAudio>(floats).rate, 44100);
    EXPECT_EQ(std::get<WavAudio>(floats).samples, tone);

    const struct
    {
        const char* label;
        std::string bytes;
    } bad[] = {
        {"not RIFF", "hello, this is text and no audio"},
        {"8-bit", pcmWav(8, 1, 48000, {0, 0})},
        {"data longer than the file", pcmWav(16, 1, 48000, {1, 2}, 4000)},
        {"empty", ""},
    };
    for (const auto& b : bad)
        EXPECT_TRUE(std::holds_alternative<std::string>(readWav(write("bad.wav", b.bytes))))
            << b.label;
    EXPECT_TRUE(
        std::holds_alternative<std::string>(readWav(dir.filePath("missing.wav").toStdString())));
}
