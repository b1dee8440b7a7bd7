#pragma once

#include <glm/glm.hpp>

namespace platform {

class Collider;
class Transform;

// The nearest hit of a ray cast. An empty record (no collider) means nothing was hit.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    explicit operator bool() const { return collider != nullptr; }
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace platform
