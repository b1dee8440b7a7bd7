#pragma once

#include <type_traits>

namespace platform {

class SceneObject;
class Transform;

// What the engine looks behaviours up for by type, every frame or every drawing. A type declares
// `static constexpr unsigned sceneRoles`; the scene lists its behaviours per role, so those walks
// do not cast each of a level's thousands of renderers and colliders.
enum SceneRole : unsigned {
    uiPartRole = 1u << 0,
    colliderRole = 1u << 1,
    contactReceiverRole = 1u << 2,
    meshRendererRole = 1u << 3,
    cameraRole = 1u << 4,
};
inline constexpr int sceneRoleCount = 5;

// A script attached to a scene object. The scene calls Awake once when the object first exists
// active in a running scene, Start before the first Update, then Update and LateUpdate every
// frame while the behaviour is enabled and its object is active in the hierarchy.
class SceneBehaviour {
public:
    using ReflectionRoot = SceneBehaviour;

    SceneObject* gameObject = nullptr;
    Transform* transform = nullptr;
    bool enabled = true;

    SceneBehaviour() = default;
    SceneBehaviour(const SceneBehaviour&) = delete;
    SceneBehaviour& operator=(const SceneBehaviour&) = delete;
    virtual ~SceneBehaviour() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}

    bool IsActiveAndEnabled() const;

    // Lifecycle bookkeeping of the scene.
    bool awoken = false;
    bool started = false;
    // Whether the type has an Update or a LateUpdate of its own; the scene calls only those each
    // frame. Set where behaviours are made (SceneObject::AddBehaviour, the type registry) by
    // PhasesOf; one made anywhere else is called in both phases.
    bool updates = true;
    bool lateUpdates = true;
    unsigned roles = 0; // SceneRole bits of the type, set with the phases
};

// Marks which per-frame calls a behaviour type overrides (an inherited override counts).
template <class T>
void SetPhasesOf(SceneBehaviour& b) {
    static_assert(std::is_base_of_v<SceneBehaviour, T>);
    b.updates = !std::is_same_v<decltype(&T::Update), void (SceneBehaviour::*)()>;
    b.lateUpdates = !std::is_same_v<decltype(&T::LateUpdate), void (SceneBehaviour::*)()>;
    if constexpr (requires { T::sceneRoles; }) b.roles = T::sceneRoles;
}

} // namespace platform
