#pragma once

#include <cstdint>

// The phase of one touch in a frame; 0-4 equal the engine's touch phases.
enum class TouchInfo : std::int32_t {
    None = -1, // no touch with this index, or hidden because it began over the user interface
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};
