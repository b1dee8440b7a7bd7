#include "platform/scene/Scene.h"

namespace platform {

Scene::Scene(std::string sceneName, bool isRunning) : name(std::move(sceneName)), running(isRunning) {}

Scene::~Scene() {
    // Behaviours may point at other objects; drop them all before the objects themselves.
    for (auto& o : objects)
        o->behaviours.clear();
}

SceneObject* Scene::CreateObject(std::string objectName, Transform* parent) {
    objects.push_back(std::make_unique<SceneObject>(std::move(objectName)));
    SceneObject* o = objects.back().get();
    o->scene = this;
    if (parent) o->transform.SetParent(parent, false);
    return o;
}

void Scene::LinkParents(const std::vector<std::pair<SceneObject*, SceneObject*>>& childAndParent) {
    for (auto [child, parent] : childAndParent) {
        if (child->transform.parent) {
            child->transform.SetParent(&parent->transform, false); // not the loader's case; kept correct
            continue;
        }
        child->transform.parent = &parent->transform;
        parent->transform.children.push_back(&child->transform);
    }
    for (auto& o : objects)
        if (!o->transform.parent) o->RefreshHierarchy();
    for (auto [child, parent] : childAndParent)
        AwakeActive(child);
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    for (auto& o : objects)
        if (!o->transform.parent) roots.push_back(o.get());
    return roots;
}

SceneObject* Scene::Find(std::string_view objectName) const {
    for (auto& o : objects)
        if (o->name == objectName) return o.get();
    return nullptr;
}

void Scene::Register(SceneBehaviour* behaviour) {
    behaviours.push_back(behaviour);
    if (!running) return;
    if (batchDepth > 0)
        pendingAwake.push_back(behaviour);
    else if (behaviour->gameObject->ActiveInHierarchy())
        AwakeOne(behaviour);
}

void Scene::EndBatch() {
    if (--batchDepth == 0) FlushAwake();
}

void Scene::FlushAwake() {
    // Awake may add behaviours or objects; take the list first.
    std::vector<SceneBehaviour*> pending;
    pending.swap(pendingAwake);
    for (SceneBehaviour* b : pending)
        if (b->gameObject->ActiveInHierarchy()) AwakeOne(b);
}

void Scene::AwakeOne(SceneBehaviour* b) {
    if (b->awoken) return;
    b->awoken = true;
    b->Awake();
}

void Scene::AwakeActive(SceneObject* root) {
    if (!running || batchDepth > 0) return;
    if (!root->ActiveInHierarchy()) return;
    for (size_t i = 0; i < root->behaviours.size(); ++i)
        AwakeOne(root->behaviours[i].get());
    for (size_t i = 0; i < root->transform.children.size(); ++i)
        AwakeActive(root->transform.children[i]->gameObject);
}

void Scene::Update() {
    // Behaviours added during the pass wait for the next frame.
    const size_t count = behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        SceneBehaviour* b = behaviours[i];
        if (!b->awoken || !b->IsActiveAndEnabled() || b->started) continue;
        b->started = true;
        b->Start();
    }
    for (size_t i = 0; i < count; ++i) {
        SceneBehaviour* b = behaviours[i];
        if (b->started && b->IsActiveAndEnabled()) b->Update();
    }
}

void Scene::LateUpdate() {
    const size_t count = behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        SceneBehaviour* b = behaviours[i];
        if (b->started && b->IsActiveAndEnabled()) b->LateUpdate();
    }
}

} // namespace platform
