#pragma once

#include "platform/physics/RaycastHit.h"
#include "platform/scene/Layers.h"

#include <limits>

namespace platform {

class Scene;

// Ray queries against the colliders of a scene. A collider takes part when it is enabled, its
// object is active in the hierarchy and the object's layer is in the mask. The nearest entering
// hit wins; on equal distances the collider that comes first in scene order. A ray that starts
// inside a collider does not report that collider. On a miss `hit` is left empty.
class Physics {
public:
    // Whether triggers answer ray casts.
    static inline bool queriesHitTriggers = true;

    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Against the running scene (Engine::current); false when there is none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers);
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers);
    static bool Raycast(const Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = LayerMask::DefaultRaycastLayers);

    // A ray from start towards end, no longer than the segment.
    static bool Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit,
                         int layerMask = LayerMask::DefaultRaycastLayers);
    static bool Linecast(const Scene& scene, glm::vec3 start, glm::vec3 end, RaycastHit& hit,
                         int layerMask = LayerMask::DefaultRaycastLayers);
};

// Registers BoxCollider, SphereCollider and Rigidbody in the behaviour registry by those names.
void RegisterPhysicsTypes();

} // namespace platform
