/*
 * Reads the whole file into memory, walks its RIFF chunks for the format and the sample data, then
 * averages the channels into one float signal. Samples are converted only after the walk, so the
 * two chunks may come in either order, and a later one of the same kind replaces an earlier. Every
 * failure returns a message with the path in place of the audio.
 */
#include "wavfile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, since a byte of 128 or more shifted by 24 would
    // not fit a signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

std::variant<WavAudio, std::string> readWav(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path.string();
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return path.string() + " is not a WAV file";

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, as
        // adding an untrusted size to body could where size_t has 32 bits.
        if (size > bytes.size() - body)
            return path.string() + " is cut short";
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            // The sub-format starts 24 bytes into the chunk's body, so 26 bytes are the least that
            // hold the two read here.
            if (format == kFormatExtensible && size >= 26)
                format = le16(chunk + 32); // the sub-format's first two bytes
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to an even length and the size leaves the pad out: a body of 5 bytes
        // takes up 6.
        at = body + size + (size & 1);
    }
    if (!data || channels == 0)
        return path.string() + " has no audio";
    const bool pcm16 = format == kFormatPcm && bits == 16;
    const bool float32 = format == kFormatFloat && bits == 32;
    if (!pcm16 && !float32)
        return path.string() + ": only 16-bit PCM and 32-bit float are read";
    if (channels > 2)
        return path.string() + ": only mono and stereo are read";

    WavAudio audio;
    audio.rate = static_cast<int>(rate);
    const std::size_t width = bits / 8;
    // The format checks leave a width of 2 or 4, so the divisor is not zero. An incomplete last
    // frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = dataSize / (width * channels);
    audio.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const unsigned char* p = data + (i * channels + c) * width;
            if (pcm16) {
                // The cast to int16 restores the sign: 0x8000 becomes -32768 and so -1.0.
                sum += static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
            } else {
                const std::uint32_t raw = le32(p);
                float value;
                std::memcpy(&value, &raw, 4);
                sum += value;
            }
        }
        audio.samples[i] = sum / static_cast<float>(channels);
    }
    return audio;
}
