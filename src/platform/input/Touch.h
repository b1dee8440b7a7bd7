#pragma once

#include <glm/glm.hpp>

namespace platform {

// The values equal the game's own touch phases 0-4.
enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger in this frame. Positions are screen pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f}; // movement since the previous frame; zero when Began or Stationary
    TouchPhase phase = TouchPhase::Began;
};

} // namespace platform
