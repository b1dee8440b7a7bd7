#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A sphere around a local centre. It stays round under any scale: the radius grows with the largest
// absolute component of the lossy scale, as in common engines.
class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    glm::vec3 WorldCenter() const;
    float WorldRadius() const;

    Bounds GetBounds() const override;
    bool IntersectRay(const Ray& ray, float& distance, glm::vec3& normal) const override;

    template <class V>
    void Fields(V& v) {
        v("center", center);
        v("radius", radius);
        v("isTrigger", isTrigger);
    }
};

} // namespace platform
