/*
 * Creates and owns scene objects and takes their behaviours through Awake, Start, Update and
 * LateUpdate. Attaching a behaviour leads to Register, which files it in the lists the frame
 * passes walk. In a running scene Register also wakes it at once, queues it until the open batch
 * closes, or leaves it asleep while its object is inactive. AwakeActive picks up such sleepers
 * when an object is activated or reparented. Update starts what has woken before calling it, and
 * LateUpdate relies on the started flags set there.
 */
#include "platform/scene/Scene.h"

#include <cstddef>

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
    // Set before SetParent, whose hierarchy callback goes through this pointer to wake the object.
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
        // Both ends of the link are written directly, so the active-in-hierarchy flags are stale
        // until the pass over the roots below.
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
    if (!behaviour->started) unstarted.push_back(behaviour);
    if (behaviour->updates) updating.push_back(behaviour);
    if (behaviour->lateUpdates) lateUpdating.push_back(behaviour);
    // One behaviour can sit in several lists: roles 5 (binary 101) puts it in byRole[0] and
    // byRole[2].
    for (int role = 0; role < sceneRoleCount; ++role)
        if (behaviour->roles & (1u << role)) byRole[static_cast<size_t>(role)].push_back(behaviour);
    if (!running) return;
    if (batchDepth > 0)
        pendingAwake.push_back(behaviour);
    else if (behaviour->gameObject->ActiveInHierarchy())
        AwakeOne(behaviour);
}

void Scene::EndBatch() {
    // Batches nest: closing an inner one takes the depth from 2 to 1 and wakes nothing. At 0 the
    // flush runs with no batch open, so a behaviour attached to an active object during an Awake
    // wakes immediately.
    if (--batchDepth == 0) FlushAwake();
}

void Scene::FlushAwake() {
    // Awake may add behaviours or objects; take the list first.
    std::vector<SceneBehaviour*> pending;
    pending.swap(pendingAwake);
    // Behaviours on inactive objects leave the queue unwoken; AwakeActive reaches them when the
    // object is activated.
    for (SceneBehaviour* b : pending)
        if (b->gameObject->ActiveInHierarchy()) AwakeOne(b);
}

void Scene::AwakeOne(SceneBehaviour* b) {
    if (b->awoken) return;
    // Marked first, so an Awake that switches its own object off and on does not run a second
    // time.
    b->awoken = true;
    b->Awake();
}

void Scene::AwakeActive(SceneObject* root) {
    if (!running || batchDepth > 0) return;
    if (!root->ActiveInHierarchy()) return;
    // Depth first in child order, with an explicit stack: content may nest far deeper than the
    // call stack. Awake may add behaviours or children; indices see them.
    struct Step {
        SceneObject* object;
        size_t child;
    };
    std::vector<Step> stack{{root, 0}};
    for (size_t i = 0; i < root->behaviours.size(); ++i)
        AwakeOne(root->behaviours[i].get());
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.child >= top.object->transform.children.size()) {
            stack.pop_back();
            continue;
        }
        // The index advances before the push below, which may reallocate the stack and leave `top`
        // dangling.
        SceneObject* next = top.object->transform.children[top.child++]->gameObject;
        if (!next->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < next->behaviours.size(); ++i)
            AwakeOne(next->behaviours[i].get());
        stack.push_back({next, 0});
    }
}

void Scene::Update() {
    // Behaviours added during the pass wait for the next frame.
    const size_t updateCount = updating.size();
    const size_t pending = unstarted.size();
    size_t kept = 0;
    for (size_t i = 0; i < pending; ++i) {
        SceneBehaviour* b = unstarted[i];
        if (b->started) continue;
        if (!b->awoken || !b->IsActiveAndEnabled()) {
            unstarted[kept++] = b;
            continue;
        }
        b->started = true;
        b->Start(); // may register more: they land after `pending` and stay
    }
    // Example: of A, B, C only B can start, and its Start registers D. The list is then A, C, C, D
    // with kept 2 and pending 3; erasing index 2 leaves A, C, D.
    unstarted.erase(unstarted.begin() + static_cast<std::ptrdiff_t>(kept),
                    unstarted.begin() + static_cast<std::ptrdiff_t>(pending));
    for (size_t i = 0; i < updateCount; ++i) {
        SceneBehaviour* b = updating[i];
        if (b->started && b->IsActiveAndEnabled()) b->Update();
    }
}

void Scene::LateUpdate() {
    const size_t count = lateUpdating.size();
    for (size_t i = 0; i < count; ++i) {
        SceneBehaviour* b = lateUpdating[i];
        if (b->started && b->IsActiveAndEnabled()) b->LateUpdate();
    }
}

} // namespace platform
