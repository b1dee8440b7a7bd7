#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// A point on a spline with the rotation there.
struct NodePoint {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
