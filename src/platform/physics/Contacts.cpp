#include "platform/physics/Contacts.h"

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

#include <memory>

namespace platform {

namespace {

bool Overlap(const Collider& a, const Collider& b, glm::vec3& point) {
    const auto* sa = dynamic_cast<const SphereCollider*>(&a);
    const auto* sb = dynamic_cast<const SphereCollider*>(&b);
    if (sa && sb) {
        const glm::vec3 ca = sa->WorldCenter(), cb = sb->WorldCenter();
        const float ra = sa->WorldRadius(), rb = sb->WorldRadius();
        const float d = glm::distance(ca, cb);
        if (!(d <= ra + rb)) return false; // a NaN touches nothing
        point = d > 0.0f ? ca + (cb - ca) * (ra / (ra + rb)) : ca;
        return true;
    }
    const Bounds ba = a.GetBounds(), bb = b.GetBounds();
    if (!ba.Intersects(bb)) return false;
    point = (glm::max(ba.Min(), bb.Min()) + glm::min(ba.Max(), bb.Max())) * 0.5f;
    return true;
}

// The box the broad phase sweeps. A sphere's is a hair wider than its bounds: its exact test
// compares a rounded distance, which must never find a pair the boxes missed.
Bounds SweepBounds(const Collider& c) {
    Bounds b = c.GetBounds();
    if (dynamic_cast<const SphereCollider*>(&c)) b.extents += b.extents * 1e-6f + 1e-18f;
    return b;
}

// Each receiver of the object hears of the contact; receivers switched off do not.
void Tell(SceneObject& object, Collider& other, bool trigger, glm::vec3 point) {
    Collision collision{&other, other.gameObject, other.transform, point};
    // Copied: a handler may add behaviours.
    std::vector<SceneBehaviour*> behaviours;
    for (auto& b : object.behaviours)
        behaviours.push_back(b.get());
    for (SceneBehaviour* b : behaviours) {
        auto* receiver = dynamic_cast<ContactReceiver*>(b);
        if (!receiver || !b->IsActiveAndEnabled()) continue;
        if (trigger)
            receiver->OnTriggerEnter(&other);
        else
            receiver->OnCollisionEnter(collision);
    }
}

} // namespace

void PhysicsContacts::Step(const Scene& s) {
    if (scene != &s) {
        touching.clear();
        scene = &s;
    }
    // Pairs nobody hears of are not tested: the game's scenes hold hundreds of colliders and,
    // mostly, no receiver at all.
    const auto& receivers = s.WithRole(contactReceiverRole);
    if (receivers.empty()) {
        touching.clear();
        return;
    }
    listening.clear();
    for (SceneBehaviour* b : receivers)
        listening.insert(b->gameObject);

    colliders.clear();
    bounds.clear();
    heard.clear();
    for (SceneBehaviour* b : s.WithRole(colliderRole)) {
        if (!b->IsActiveAndEnabled()) continue;
        auto* collider = static_cast<Collider*>(b);
        colliders.push_back(collider);
        heard.push_back(listening.count(collider->gameObject) ? 1 : 0);
        bounds.push_back(SweepBounds(*collider));
    }
    // In ascending index order: the order testing every pair in scene order would meet them.
    broadPhase.FindPairs(bounds, heard, candidates);

    std::set<std::pair<const Collider*, const Collider*>> now;
    begun.clear();
    for (auto [i, j] : candidates) {
        Collider* a = colliders[i];
        Collider* b = colliders[j];
        if (a->gameObject == b->gameObject) continue;
        glm::vec3 point;
        if (!Overlap(*a, *b, point)) continue;
        const std::pair<const Collider*, const Collider*> key{a, b};
        now.insert(key);
        if (!touching.count(key)) begun.push_back({a, b, point});
    }
    touching = std::move(now);
    // Reported after the sweep, so handlers that move things do not change this frame's pairs.
    for (const Begun& c : begun) {
        const bool trigger = c.a->isTrigger || c.b->isTrigger;
        Tell(*c.a->gameObject, *c.b, trigger, c.point);
        Tell(*c.b->gameObject, *c.a, trigger, c.point);
    }
}

void InstallPhysicsContacts(Engine& engine) {
    auto contacts = std::make_shared<PhysicsContacts>();
    engine.frameStart.push_back([contacts, &engine] {
        if (Scene* scene = engine.ActiveScene(); scene && scene->running) contacts->Step(*scene);
    });
}

} // namespace platform
