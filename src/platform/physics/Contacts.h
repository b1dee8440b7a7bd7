#pragma once

#include "platform/physics/BroadPhase.h"
#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

class Collider;
class Engine;
class Scene;
class SceneObject;
class Transform;

// What a collider met when it started touching another.
struct Collision {
    Collider* collider = nullptr; // the other one
    SceneObject* gameObject = nullptr;
    Transform* transform = nullptr;
    glm::vec3 point{0.0f}; // middle of the overlap
};

// Behaviours that want to hear of contacts of their object's colliders derive from this as well.
class ContactReceiver {
public:
    static constexpr unsigned sceneRoles = contactReceiverRole;
    virtual ~ContactReceiver() = default;
    // Another collider entered a trigger of this object (or this object's collider entered a trigger).
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    // A solid collider of this object started touching another solid one.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
};

// Finds colliders that begin to overlap: spheres against spheres exactly, anything else by world
// bounds. A pair with a trigger in it is a trigger contact, else a collision; either is reported
// once when it begins, to the enabled receivers on both objects, and again only after the pair
// separated. Colliders of one object do not meet each other. Only pairs with a receiver on one of
// their objects are tested. A broad phase over the colliders' world bounds picks the pairs to test,
// so a step costs the colliders' bounds and a sort plus the pairs that come close, and begun
// contacts are reported in scene order (by the first collider, then the second).
class PhysicsContacts {
public:
    void Step(const Scene& scene);

private:
    struct Begun {
        Collider* a;
        Collider* b;
        glm::vec3 point;
    };
    std::set<std::pair<const Collider*, const Collider*>> touching; // in scene order
    const Scene* scene = nullptr;
    // Per-step working lists, kept so a settled scene's steps do not allocate.
    BroadPhase broadPhase;
    std::vector<Collider*> colliders; // enabled, in scene order
    std::vector<Bounds> bounds;       // parallel to colliders
    std::vector<char> heard;          // parallel: whether the object has a receiver
    std::vector<BoundsPair> candidates;
    std::vector<Begun> begun;
    std::unordered_set<const SceneObject*> listening;
};

// Steps the running scene's contacts at the start of every frame, before input and behaviours
// (where physics runs in common engines).
void InstallPhysicsContacts(Engine& engine);

} // namespace platform
