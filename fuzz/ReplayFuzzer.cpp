/*
 * Hands each libFuzzer input to fuzz::Replay as replay text.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Replay(data, size);
    return 0;
}
