/*
 * Casts a ray against a single shape, scaling the direction to unit length first so that distances
 * come out in world units.
 */
#include "platform/physics/Collider.h"

#include <cmath>

namespace platform {

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    hit = {};
    const float length = glm::length(ray.direction);
    // The negated comparisons also reject NaN, while an infinite maxDistance passes.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return false;
    const Ray unit{ray.origin, ray.direction / length};
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
    if (!IntersectRay(unit, distance, normal) || distance > maxDistance) return false;
    hit.point = unit.GetPoint(distance);
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

} // namespace platform
