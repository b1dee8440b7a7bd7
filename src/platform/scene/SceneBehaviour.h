#pragma once

namespace platform {

class SceneObject;
class Transform;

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
};

} // namespace platform
