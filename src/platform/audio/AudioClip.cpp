/*
 * Builds clips from WAV bytes or from float samples. DecodeWav walks the file's chunks, checks the
 * format, converts each sample to float and hands the result to Create, which validates it and
 * builds the clip. Bad input leaves either of them as an exception, before a clip exists.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

AudioClip AudioClip::Create(std::string clipName, int channelCount, int frequencyHz,
                            std::vector<float> data) {
    if (channelCount != 1 && channelCount != 2)
        throw std::invalid_argument("AudioClip '" + clipName + "': " + std::to_string(channelCount) +
                                    " channels (1 or 2 are played)");
    if (frequencyHz <= 0)
        throw std::invalid_argument("AudioClip '" + clipName + "': frequency " + std::to_string(frequencyHz));
    // Must follow the channel check, which keeps this divisor from being zero.
    if (data.size() % static_cast<size_t>(channelCount) != 0)
        throw std::invalid_argument("AudioClip '" + clipName + "': sample data is not whole frames");
    AudioClip clip;
    clip.name = std::move(clipName);
    clip.channels = channelCount;
    clip.frequency = frequencyHz;
    clip.samples = std::make_shared<const std::vector<float>>(std::move(data));
    return clip;
}

namespace {

// Assembles little-endian bytes by shifting, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 gives 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

float Sample(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes
        // 127/128.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    case 24: {
        std::int32_t v = p[0] | p[1] << 8 | p[2] << 16;
        // Extends the sign of a 24-bit value: FF FF FF reads as 0xFFFFFF, and taking away
        // 0x1000000 leaves -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        // Divides in double because a float cannot hold every 32-bit integer; rounding happens
        // once, at the end.
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
    }
}

} // namespace

AudioClip AudioClip::DecodeWav(const std::vector<std::uint8_t>& bytes, std::string clipName) {
    const auto fail = [&](const std::string& what) {
        return std::invalid_argument("sound '" + clipName + "': " + what);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF WAVE file");
    int format = 0, channelCount = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Chunks are walked by their declared sizes, never past the end of the bytes.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        const size_t size = U32(chunk + 4);
        // Cannot wrap below zero, since the loop condition guarantees the eight bytes of the chunk
        // header.
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) throw fail("the format chunk is cut short");
            format = U16(chunk + 8);
            channelCount = U16(chunk + 10);
            // Dropping the top bit keeps the rate from turning negative as an int; a rate of zero
            // is refused in Create.
            rate = static_cast<int>(U32(chunk + 12) & 0x7FFFFFFF);
            bits = U16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format's first two bytes.
            if (format == 0xFFFE && size >= 26) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, available); // a truncated final chunk keeps what is there
        }
        // Nothing can follow a chunk that claims more than is left.
        if (size > available) break;
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (format == 0) throw fail("no format chunk");
    if (!data) throw fail("no data chunk");
    const bool isFloat = format == 3;
    if (!((format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (isFloat && bits == 32)))
        throw fail("format " + std::to_string(format) + " with " + std::to_string(bits) +
                   " bits (integer PCM of 8, 16, 24 or 32 bits or 32-bit float are read)");
    if (channelCount != 1 && channelCount != 2)
        throw fail(std::to_string(channelCount) + " channels (1 or 2 are played)");
    const size_t step = static_cast<size_t>(bits / 8);
    // Rounds down, which drops a partial last frame: 10 bytes of 16-bit stereo give 10 / 4 = 2
    // frames, so 4 samples.
    const size_t frames = dataSize / (step * static_cast<size_t>(channelCount));
    std::vector<float> samples(frames * static_cast<size_t>(channelCount));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = Sample(data + i * step, bits, isFloat);
    return Create(std::move(clipName), channelCount, rate, std::move(samples));
}

} // namespace platform
