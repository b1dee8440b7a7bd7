/*
 * Answers ray and line queries by testing a scene's colliders in turn and keeping the nearest hit.
 * The overloads without a scene use the current engine's active one and report a miss when there
 * is none. Linecast becomes a raycast limited to the distance between its points. A miss leaves
 * the hit empty.
 */
#include "platform/physics/Physics.h"

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

#include <cmath>

namespace platform {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    Scene* scene = Engine::current ? Engine::current->ActiveScene() : nullptr;
    if (!scene) {
        hit = {};
        return false;
    }
    return Raycast(*scene, ray, hit, maxDistance, layerMask);
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    hit = {};
    const float length = glm::length(ray.direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return false;
    const Ray unit{ray.origin, ray.direction / length};
    const LayerMask mask{layerMask};

    // Shrinks with each accepted hit. With a maxDistance of 10 and colliders at 7, 4 and 4 it goes
    // 10, 7, 4, and the second at 4 is skipped. A first hit at exactly maxDistance still counts,
    // as hit.collider is null until then.
    float best = maxDistance;
    for (SceneBehaviour* b : scene.WithRole(colliderRole)) {
        // The unchecked cast relies on colliderRole being carried by Collider types only.
        auto* collider = static_cast<Collider*>(b);
        if (!collider->IsActiveAndEnabled()) continue;
        if (!mask.Contains(collider->gameObject->layer)) continue;
        if (collider->isTrigger && !queriesHitTriggers) continue;
        float distance = 0.0f;
        glm::vec3 normal{0.0f};
        if (!collider->IntersectRay(unit, distance, normal)) continue;
        // Strictly nearer: on a tie the earlier collider stays.
        if (distance > best || (hit.collider && distance == best)) continue;
        best = distance;
        hit.point = unit.GetPoint(distance);
        hit.normal = normal;
        hit.distance = distance;
        hit.collider = collider;
    }
    return hit.collider != nullptr;
}

bool Physics::Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit, int layerMask) {
    Scene* scene = Engine::current ? Engine::current->ActiveScene() : nullptr;
    if (!scene) {
        hit = {};
        return false;
    }
    return Linecast(*scene, start, end, hit, layerMask);
}

bool Physics::Linecast(const Scene& scene, glm::vec3 start, glm::vec3 end, RaycastHit& hit, int layerMask) {
    const glm::vec3 d = end - start;
    const float length = glm::length(d);
    // Equal points give no direction to cast along, and a NaN coordinate fails here too.
    if (!(length > 0.0f)) {
        hit = {};
        return false;
    }
    // From the origin to (0, 0, 5) this casts along +Z with a limit of 5, so a surface touching
    // the end point can still be hit.
    return Raycast(scene, Ray{start, d / length}, hit, length, layerMask);
}

void RegisterPhysicsTypes() {
    BehaviourRegistry::Register<BoxCollider>("BoxCollider");
    BehaviourRegistry::Register<SphereCollider>("SphereCollider");
    BehaviourRegistry::Register<Rigidbody>("Rigidbody");
}

} // namespace platform
