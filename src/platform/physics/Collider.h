#pragma once

#include "platform/physics/Bounds.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/SceneBehaviour.h"

namespace platform {

// A shape for physics queries. `enabled` (the behaviour's flag) takes it out of queries.
class Collider : public SceneBehaviour {
public:
    static constexpr unsigned sceneRoles = colliderRole;
    bool isTrigger = false;

    // World axis-aligned bounds.
    virtual Bounds GetBounds() const = 0;

    // Where a ray enters the shape: distance along `direction` (unit length) and the outward normal
    // there. A ray that starts inside does not enter, so it misses; one starting on the surface and
    // heading in enters at distance 0.
    virtual bool IntersectRay(const Ray& ray, float& distance, glm::vec3& normal) const = 0;

    // Casts against this collider alone, whatever its layer, flag or object's state. The direction
    // need not be unit length. On a miss `hit` is left empty.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
};

} // namespace platform
