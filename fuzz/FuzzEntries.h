#pragma once

// The fuzzed entry points, shared by the libFuzzer programs (fuzz/*Fuzzer.cpp) and the regression
// suite (tests/fuzz), which replays every saved crash input through the same function. Each takes
// any bytes; a fault shows as a sanitizer report or an abort, never as a return value.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The saved record's JSON reader: a text it accepts must write back to a text that reads the same.
// When the text reads, the game also starts on it, so the world restore meets the odd values.
void SaveRecord(const std::uint8_t* data, std::size_t size);

// The content loader and the game's start-up, with the bytes as the level file.
void Content(const std::uint8_t* data, std::size_t size);

// The replay file parser, and feeding what it read.
void Replay(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
