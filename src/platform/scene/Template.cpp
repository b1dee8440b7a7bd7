/*
 * Copies an object subtree into a scene in passes: check the types, create objects, create
 * behaviours, copy fields, remap references, then attach the root to its parent. The clone context
 * records which copy stands for which original along the way. An open batch holds back each Awake
 * until the function returns.
 */
#include "platform/scene/Template.h"

#include "platform/scene/TypeRegistry.h"

namespace platform {

namespace {

struct Pair {
    const SceneObject* from;
    SceneObject* to;
};

SceneObject* CopyObjects(const SceneObject& from, Scene& into, Transform* parent, CloneContext& ctx,
                         std::vector<Pair>& pairs) {
    SceneObject* to = into.CreateObject(from.name);
    to->id = from.id;
    to->layer = from.layer;
    // No behaviours are attached yet and the batch is open, so this sets the flag without waking
    // anything.
    to->SetActive(from.ActiveSelf());
    to->transform.localPosition = from.transform.localPosition;
    to->transform.localRotation = from.transform.localRotation;
    to->transform.localScale = from.transform.localScale;
    if (parent) to->transform.SetParent(parent, false);
    ctx.Remember<SceneObject>(&from, to);
    ctx.Remember<Transform>(&from.transform, &to->transform);
    pairs.push_back({&from, to});
    for (Transform* child : from.transform.children)
        CopyObjects(*child->gameObject, into, &to->transform, ctx, pairs);
    return to;
}

// Every type in the subtree is known before anything is made: a copy that stopped half-way would
// leave half-wired objects in the scene, and they would wake.
void CheckCopyable(const SceneObject& from) {
    for (auto& b : from.behaviours)
        BehaviourRegistry::Of(*b).check(*b);
    for (Transform* child : from.transform.children)
        CheckCopyable(*child->gameObject);
}

} // namespace

SceneObject* Instantiate(const SceneObject& original, Scene& into, Transform* parent,
                         bool worldPositionStays) {
    CheckCopyable(original);
    into.BeginBatch();
    // Closes the batch on an exception too; otherwise the depth would stay raised and later
    // behaviours would wait for an Awake.
    struct BatchGuard {
        Scene& s;
        ~BatchGuard() { s.EndBatch(); }
    } guard{into};

    CloneContext ctx;
    std::vector<Pair> pairs;
    // Copied without a parent first, so a parent lying inside the original does not gain a child
    // while its children are being walked.
    SceneObject* root = CopyObjects(original, into, nullptr, ctx, pairs);

    // Every behaviour exists before any field is copied, so references between them can be remapped.
    std::vector<std::pair<const SceneBehaviour*, SceneBehaviour*>> made;
    for (auto& p : pairs)
        for (auto& b : p.from->behaviours) {
            auto& entry = BehaviourRegistry::Of(*b);
            SceneBehaviour* copy = p.to->Attach(entry.create());
            copy->enabled = b->enabled;
            ctx.Remember<SceneBehaviour>(b.get(), copy);
            made.emplace_back(b.get(), copy);
        }
    for (auto& [from, to] : made)
        BehaviourRegistry::Of(*from).copyFields(*to, *from, ctx);
    for (auto& [from, to] : made)
        BehaviourRegistry::Of(*to).remap(*to, ctx);

    if (parent) {
        if (worldPositionStays) {
            // The root still holds the original's local values, and these count as its world pose
            // here. With local position (1, 0, 0) and an unrotated, unscaled parent at (10, 0, 0),
            // the copy stays at world (1, 0, 0); the other branch puts it at (11, 0, 0).
            root->transform.SetParent(parent, true);
        } else {
            root->transform.SetParent(parent, false);
        }
    }
    return root;
}

} // namespace platform
