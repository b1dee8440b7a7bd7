/*
 * Answers bounds and ray queries for a sphere; both rest on the same world centre and radius,
 * worked out from the transform at each call.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace platform {

glm::vec3 SphereCollider::WorldCenter() const {
    return transform->TransformPoint(center);
}

float SphereCollider::WorldRadius() const {
    const glm::vec3 s = glm::abs(transform->GetLossyScale());
    return std::abs(radius) * std::max(s.x, std::max(s.y, s.z));
}

Bounds SphereCollider::GetBounds() const {
    Bounds b;
    b.center = WorldCenter();
    b.extents = glm::vec3(WorldRadius());
    return b;
}

bool SphereCollider::IntersectRay(const Ray& ray, float& distance, glm::vec3& normal) const {
    const glm::vec3 c = WorldCenter();
    const float r = WorldRadius();
    // The negated test turns away a NaN radius as well as zero.
    if (!(r > 0.0f)) return false;
    const glm::vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0.0f) return false; // starts inside
    // Solves t*t + 2bt + cc = 0, which needs a unit-length direction. From 2 units before a sphere
    // of radius 0.5, b = -2 and cc = 3.75 give disc = 0.25 and t = 1.5.
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (!(t >= 0.0f) || !std::isfinite(t)) return false; // behind the origin, or a NaN ray
    distance = t;
    const glm::vec3 radial = ray.GetPoint(t) - c;
    const float len = glm::length(radial);
    normal = len > 0.0f ? radial / len : -ray.direction;
    return true;
}

} // namespace platform
