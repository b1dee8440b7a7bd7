#pragma once

#include "platform/scene/SceneObject.h"

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Owns scene objects. A running scene drives its behaviours each frame; a scene that is not
// running (a template's or a content file's model) only holds objects to be copied.
class Scene {
public:
    std::string name;
    bool running = false;

    explicit Scene(std::string sceneName = {}, bool isRunning = false);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    SceneObject* CreateObject(std::string objectName, Transform* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects; }
    std::vector<SceneObject*> Roots() const;
    SceneObject* Find(std::string_view objectName) const;

    template <class T>
    T* FindBehaviour(bool includeInactive = false) const {
        for (auto& o : objects)
            if (includeInactive || o->ActiveInHierarchy())
                if (T* t = o->GetBehaviour<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindBehaviours(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects)
            if (includeInactive || o->ActiveInHierarchy())
                for (auto& b : o->behaviours)
                    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    // While a batch is open (loading a file, copying a template) new behaviours wait for their
    // Awake until the batch closes, so they see every reference already wired.
    void BeginBatch() { ++batchDepth; }
    void EndBatch();

    // Frame phases: steps 2 (behaviours) and 6 (late update) of the frame order in Engine.h.
    void Update();
    void LateUpdate();

    // For loaders that have already refused parent cycles: puts each child (which has no parent
    // yet) under its parent, keeping local values, then computes what depends on the hierarchy
    // once for the whole scene. Linear in the scene's size however deep the chains are, where
    // SetParent one by one would walk each chain again.
    void LinkParents(const std::vector<std::pair<SceneObject*, SceneObject*>>& childAndParent);

    // Scene-internal bookkeeping used by SceneObject.
    void Register(SceneBehaviour* behaviour);
    void AwakeActive(SceneObject* root);
    const std::vector<SceneBehaviour*>& Behaviours() const { return behaviours; }
    // The behaviours of types with that role, in creation order.
    const std::vector<SceneBehaviour*>& WithRole(SceneRole role) const {
        return byRole[static_cast<size_t>(std::countr_zero(static_cast<unsigned>(role)))];
    }

private:
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneBehaviour*> behaviours; // in creation order: the scene's update order
    // Parts of `behaviours`, in the same order, so a frame walks only what it has to call: those
    // not started yet, and those whose type has an Update or a LateUpdate. A level holds thousands
    // of behaviours (renderers, colliders, entity holders) that have neither.
    std::vector<SceneBehaviour*> unstarted;
    std::vector<SceneBehaviour*> updating;
    std::vector<SceneBehaviour*> lateUpdating;
    std::array<std::vector<SceneBehaviour*>, sceneRoleCount> byRole;
    std::vector<SceneBehaviour*> pendingAwake;
    int batchDepth = 0;

    void FlushAwake();
    void AwakeOne(SceneBehaviour* b);
};

} // namespace platform
