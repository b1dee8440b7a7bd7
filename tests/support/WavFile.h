#pragma once

#include <cstdint>
#include <vector>

namespace support {

// A RIFF WAVE file in memory: one format chunk (format 1 = PCM, 3 = float; others to test
// refusals) and one data chunk holding `data` as given.
std::vector<std::uint8_t> WavFile(int format, int channels, int rate, int bits,
                                  const std::vector<std::uint8_t>& data);

// A 16-bit PCM WAVE file of the given interleaved samples.
std::vector<std::uint8_t> Pcm16WavFile(int channels, int rate, const std::vector<std::int16_t>& samples);

} // namespace support
