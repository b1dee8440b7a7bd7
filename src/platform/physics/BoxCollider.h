#pragma once

#include "platform/physics/Collider.h"

namespace platform {

struct ReadContext;

// A box in the object's local space: rotation, scale and the whole parent chain apply, so in the
// world it is an oriented (possibly sheared) box.
class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    Bounds GetBounds() const override;
    bool IntersectRay(const Ray& ray, float& distance, glm::vec3& normal) const override;
    // Content check: a solid box on the walkable layer needs a width and a length to walk on.
    void CheckContent(ReadContext& ctx) const;

    template <class V>
    void Fields(V& v) {
        v("center", center);
        v("size", size);
        v("isTrigger", isTrigger);
    }
};

} // namespace platform
