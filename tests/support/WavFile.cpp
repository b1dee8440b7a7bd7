/*
 * Builds a whole WAVE file in memory: a 44-byte header, then the sample bytes unchanged.
 * Pcm16WavFile turns samples into bytes and leaves the header to WavFile.
 */
#include "support/WavFile.h"

namespace support {

namespace {

// WAVE fields are little-endian.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // Low byte first: 0x1234 becomes 34 12.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<std::uint8_t> WavFile(int format, int channels, int rate, int bits,
                                  const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The size of all that follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, plus the data.
    PutU32(out, static_cast<std::uint32_t>(36 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, static_cast<std::uint16_t>(format));
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400. Dividing last keeps sample
    // sizes below 8 bits from rounding to zero.
    PutU32(out, static_cast<std::uint32_t>(rate * channels * bits / 8));
    PutU16(out, static_cast<std::uint16_t>(channels * bits / 8));
    PutU16(out, static_cast<std::uint16_t>(bits));
    PutTag(out, "data");
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> Pcm16WavFile(int channels, int rate, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() * 2);
    for (std::int16_t s : samples)
        PutU16(data, static_cast<std::uint16_t>(s));
    // Format 1 is plain PCM.
    return WavFile(1, channels, rate, 16, data);
}

} // namespace support
