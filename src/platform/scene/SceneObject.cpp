/*
 * Keeps each object's cached active-in-hierarchy flag in step with its own flag and its parents,
 * and ties behaviours to their object and scene. Activation and reparenting both update the flags
 * first and then ask the scene to wake what became active.
 */
#include "platform/scene/SceneObject.h"

#include "platform/scene/Scene.h"

#include <vector>

namespace platform {

namespace {
int nextInstanceID = 1;
}

bool SceneBehaviour::IsActiveAndEnabled() const {
    return enabled && gameObject && gameObject->ActiveInHierarchy();
}

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)), instanceID(nextInstanceID++) {
    transform.gameObject = this;
}

void SceneObject::UpdateActiveInHierarchy(bool wholeSubtree) {
    // An explicit stack: a chain of objects may be far deeper than the call stack.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        const Transform* parent = o->transform.parent;
        const bool parentActive = !parent || !parent->gameObject || parent->gameObject->activeInHierarchy;
        const bool now = o->activeSelf && parentActive;
        // Below an object whose value did not change, nothing changes either.
        const bool changed = now != o->activeInHierarchy;
        o->activeInHierarchy = now;
        // A full refresh must go on past unchanged objects: after direct linking, an inactive
        // parent keeps its value while a child below it still holds a stale true.
        if (!changed && !wholeSubtree) continue;
        for (Transform* child : o->transform.children)
            if (child->gameObject) stack.push_back(child->gameObject);
    }
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    UpdateActiveInHierarchy(false);
    if (value && scene && ActiveInHierarchy()) scene->AwakeActive(this);
}

void SceneObject::RefreshHierarchy() {
    UpdateActiveInHierarchy(true);
}

SceneBehaviour* SceneObject::Attach(std::unique_ptr<SceneBehaviour> behaviour) {
    SceneBehaviour* raw = behaviour.get();
    raw->gameObject = this;
    raw->transform = &transform;
    // Stored and linked before Register, which may run Awake at once; that Awake can already find
    // its object and sibling behaviours.
    behaviours.push_back(std::move(behaviour));
    if (scene) scene->Register(raw);
    return raw;
}

void SceneObject::OnHierarchyChanged() {
    UpdateActiveInHierarchy(false);
    if (scene) scene->AwakeActive(this);
}

} // namespace platform
