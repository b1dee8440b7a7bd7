#pragma once

#include <cstdint>

// What a character is doing, as touch and merging see it.
enum class CharacterState : std::int32_t { Free = 0, Effect = 1, Work = 2, Hold = 3 };
