#include "platform/scene/SceneObject.h"

#include "platform/scene/Scene.h"

namespace platform {

namespace {
int nextInstanceID = 1;
}

bool SceneBehaviour::IsActiveAndEnabled() const { return enabled && gameObject && gameObject->ActiveInHierarchy(); }

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)), instanceID(nextInstanceID++) {
    transform.gameObject = this;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->parent)
        if (!t->gameObject->activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    if (value && scene && ActiveInHierarchy()) scene->AwakeActive(this);
}

SceneBehaviour* SceneObject::Attach(std::unique_ptr<SceneBehaviour> behaviour) {
    SceneBehaviour* raw = behaviour.get();
    raw->gameObject = this;
    raw->transform = &transform;
    behaviours.push_back(std::move(behaviour));
    if (scene) scene->Register(raw);
    return raw;
}

void SceneObject::OnHierarchyChanged() {
    if (scene && ActiveInHierarchy()) scene->AwakeActive(this);
}

} // namespace platform
