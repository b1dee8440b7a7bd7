/*
 * Hands each libFuzzer input to fuzz::Content as the level file.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Content(data, size);
    return 0;
}
