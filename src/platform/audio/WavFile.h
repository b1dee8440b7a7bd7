#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// A RIFF WAVE file in memory: one format chunk (format 1 = PCM, 3 = float; others only to test
// refusals) and one data chunk holding `data` as given. AudioClip::DecodeWav reads it back.
std::vector<std::uint8_t> WavFile(int format, int channels, int rate, int bits,
                                  const std::vector<std::uint8_t>& data);

// A 16-bit PCM WAVE file of the given interleaved samples.
std::vector<std::uint8_t> Pcm16WavFile(int channels, int rate, const std::vector<std::int16_t>& samples);

// Streams 16-bit PCM to a WAVE file: the header goes first with sizes of zero, the samples
// follow as they come, and Close writes the real sizes into the header. A long run never holds
// its sound in memory.
class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // False (with `error` set: the path and why) when the file cannot be made.
    bool Open(const std::string& path, int channels, int rate, std::string& error);
    bool IsOpen() const { return file != nullptr; }
    // Interleaved samples in [-1, 1] (clamped); false once a write failed.
    bool Write(const float* samples, size_t count);
    // Patches the header and closes; false (with `error` set) when anything failed on the way.
    bool Close(std::string& error);
    std::uint32_t DataBytes() const { return dataBytes; }

private:
    std::FILE* file = nullptr;
    std::string path;
    std::uint32_t dataBytes = 0;
    bool failed = false;
};

} // namespace platform
