#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Scene;

// A node of the scene graph: name, own active flag, layer, transform, owned behaviours.
// Objects are owned by their Scene and never destroyed while it runs, so raw pointers stay valid.
// Invariant: activeInHierarchy == activeSelf && the parent's activeInHierarchy, kept by SetActive
// and Transform::SetParent (or Scene::LinkParents), so asking costs nothing however deep the
// object sits.
class SceneObject {
public:
    std::string name;
    std::string id; // the content file's id, empty for objects made at run time
    int layer = 0;
    Transform transform;
    std::vector<std::unique_ptr<SceneBehaviour>> behaviours;
    Scene* scene = nullptr;
    // Unique per object for the whole process; templates are told apart by it.
    const int instanceID;

    explicit SceneObject(std::string objectName = {});
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Walks the part of the subtree whose active-in-hierarchy changes.
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddBehaviour(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        SetPhasesOf<T>(*owned);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    SceneBehaviour* Attach(std::unique_ptr<SceneBehaviour> behaviour);

    template <class T>
    T* GetBehaviour() const {
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetBehaviour<T>()) return t;
        for (Transform* c : transform.children)
            if (T* t = c->gameObject->GetBehaviourInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetBehavioursInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        for (Transform* c : transform.children)
            c->gameObject->GetBehavioursInChildren<T>(out, includeInactive);
    }

    // Called by Transform when the parent changes.
    void OnHierarchyChanged();
    // Recomputes the active-in-hierarchy of the whole subtree, once, after links were made
    // without SetParent (Scene::LinkParents).
    void RefreshHierarchy();

private:
    bool activeSelf = true;
    bool activeInHierarchy = true;

    void UpdateActiveInHierarchy(bool wholeSubtree);
};

} // namespace platform
