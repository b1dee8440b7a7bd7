/*
 * Produces WAVE files, either whole in memory or streamed to disk. Both share one 44-byte header:
 * the writer's Open stores it with empty data, Write appends samples and counts their bytes, and
 * Close seeks back to fill in the two sizes. A failed write is remembered, so later writes are
 * refused and Close reports it.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// WAVE fields are little-endian.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // The cast keeps the low byte, which goes first: 44100 (0xAC44) is written as 44 AC.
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

// Where WavFile puts the two sizes that depend on the data.
constexpr long riffSizeAt = 4;
// The data size follows 12 bytes of RIFF header, 24 of format chunk and the 4-byte data tag: 12 +
// 24 + 4 = 40. A change to the layout in WavFile must change this too.
constexpr long dataSizeAt = 40;

} // namespace

std::vector<std::uint8_t> WavFile(int format, int channels, int rate, int bits,
                                  const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 4 for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header make 36.
    PutU32(out, static_cast<std::uint32_t>(36 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, static_cast<std::uint16_t>(format));
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz stereo at 16 bits gives 44100 * 2 * 16 / 8 = 176400.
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
    return WavFile(1, channels, rate, 16, data);
}

// Finishes the header of a file still open; a caller who needs to know about failures must call
// Close first.
WavFileWriter::~WavFileWriter() {
    std::string ignored;
    Close(ignored);
}

bool WavFileWriter::Open(const std::string& filePath, int channels, int rate, std::string& error) {
    std::string ignored;
    // A writer can be reused: the previous file is finished first, and its error is dropped.
    Close(ignored);
    path = filePath;
    dataBytes = 0;
    failed = false;
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write the sound: " + std::strerror(errno);
        return false;
    }
    const std::vector<std::uint8_t> header = WavFile(1, channels, rate, 16, {});
    // Open still returns true here; the failure shows in the next Write and in Close.
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) failed = true;
    return true;
}

bool WavFileWriter::Write(const float* samples, size_t count) {
    if (!file || failed) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends within 16 bits: 1 becomes 32767 and -1 becomes -32767.
        PutU16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
    }
    // A RIFF file cannot say more than 4 GiB; past that the sound is cut, not the size wrapped.
    if (bytes.size() > 0xFFFFFFF0u - 36u - dataBytes ||
        std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        failed = true;
        return false;
    }
    // Counts only complete writes, so the sizes patched in by Close cover no partial block.
    dataBytes += static_cast<std::uint32_t>(bytes.size());
    return true;
}

bool WavFileWriter::Close(std::string& error) {
    // Lets the destructor and Open call Close whether or not a file is open.
    if (!file) return !failed;
    std::vector<std::uint8_t> riff, data;
    PutU32(riff, 36 + dataBytes);
    PutU32(data, dataBytes);
    if (std::fseek(file, riffSizeAt, SEEK_SET) != 0 || std::fwrite(riff.data(), 1, 4, file) != 4 ||
        std::fseek(file, dataSizeAt, SEEK_SET) != 0 || std::fwrite(data.data(), 1, 4, file) != 4)
        failed = true;
    // fclose flushes: a full disk may only show here.
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    // The size limit in Write fails without setting errno, so EIO stands in when it is zero.
    if (failed) error = path + ": cannot write the sound: " + std::strerror(errno ? errno : EIO);
    return !failed;
}

} // namespace platform
