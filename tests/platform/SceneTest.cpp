/*
 * Tests the scene graph: transforms under parents, the per-frame calls to behaviours, and copying
 * a template object into a live scene. Small behaviours in the anonymous namespace record which
 * callbacks reach them, and the tests compare those records with what a frame should produce.
 * Frames are driven by hand through Update and LateUpdate, so nothing is started or ticked between
 * the calls. The copying tests register a behaviour type before calling Instantiate, which builds
 * the copy's behaviours through the type registry.
 */
#include "platform/scene/Scene.h"
#include "platform/math/Math.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Compares component by component, so each axis may differ by up to eps. The message prints both
// vectors, because glm::all leaves only a single bool to report.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// A reflected struct held in a vector. Its Transform pointer sits one level below the behaviour's
// own fields, so a copy is right only if remapping also descends into vector elements.
struct Slot {
    Transform* spot = nullptr;
    int count = 0;
    template <class V>
    void Fields(V& v) {
        v("spot", spot);
        v("count", count);
    }
};

struct Holder : SceneBehaviour {
    int value = 0;
    SceneObject* inside = nullptr;
    SceneObject* outside = nullptr;
    Holder* peer = nullptr;
    std::vector<Slot> slots;
    int runtimeOnly = 0; // not reflected: a copy starts from the default
    int awakeCalls = 0;
    bool peerWiredAtAwake = false;

    // Notes whether peer was already set when Awake ran, which tells a copy that is wired first
    // from one that is woken object by object.
    void Awake() override {
        ++awakeCalls;
        peerWiredAtAwake = peer != nullptr;
    }
    template <class V>
    void Fields(V& v) {
        v("value", value);
        v("inside", inside);
        v("outside", outside);
        v("peer", peer);
        v("slots", slots);
    }
};

struct Counter : SceneBehaviour {
    // Borrowed from the test and dereferenced unchecked, so it must be set before the first frame
    // that can reach Start.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Start() override { log->push_back(tag + ".start"); }
    void Update() override { log->push_back(tag + ".update"); }
    void LateUpdate() override { log->push_back(tag + ".late"); }
};

// The scene calls each frame only the behaviours whose type has an Update or LateUpdate: one
// inherited from a base counts, and Start comes to every behaviour.
struct Ticking : SceneBehaviour {
    // Static, hence shared by all instances including those of InheritsTicking. A test has to zero
    // them before it counts.
    static inline int starts = 0, updates = 0, lates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
};
struct InheritsTicking : Ticking {};
struct StartsOnly : SceneBehaviour {
    static inline int starts = 0;
    void Start() override { ++starts; }
};

} // namespace

TEST(Scene, InheritedUpdatesAreCalledAndStartComesToBehavioursWithoutOne) {
    BehaviourRegistry::Register<InheritsTicking>("InheritsTicking");
    Ticking::starts = Ticking::updates = Ticking::lates = StartsOnly::starts = 0;
    Scene models("templates");
    models.CreateObject("model")->AddBehaviour<InheritsTicking>();
    Scene world("world", true);
    world.CreateObject("inCode")->AddBehaviour<InheritsTicking>();
    world.CreateObject("plain")->AddBehaviour<StartsOnly>();
    Instantiate(*models.Objects().front(), world); // made through the type registry
    for (int frame = 0; frame < 2; ++frame) {
        world.Update();
        world.LateUpdate();
    }
    // Two InheritsTicking live in the world, one added in code and one instantiated, so two frames
    // give 2 starts and 2 * 2 = 4 updates. The template's own behaviour adds nothing, since models
    // is never updated.
    EXPECT_EQ(Ticking::starts, 2);
    EXPECT_EQ(Ticking::updates, 4);
    EXPECT_EQ(Ticking::lates, 4);
    EXPECT_EQ(StartsOnly::starts, 1);
}

TEST(Transform, WorldAndLocalFollowTheParentChain) {
    Scene scene;
    SceneObject* parent = scene.CreateObject("parent");
    parent->transform.localPosition = {1, 2, 3};
    parent->transform.localRotation = Euler(0, 90, 0);
    parent->transform.localScale = {2, 2, 2};
    SceneObject* child = scene.CreateObject("child", &parent->transform);
    child->transform.localPosition = {0, 0, 1};

    // +90 about y turns forward into right; scale 2 doubles the offset.
    ExpectNear(child->transform.GetPosition(), {3, 2, 3});
    ExpectNear(child->transform.Forward(), {1, 0, 0});

    // The world offset from the parent is (0, 0, 2). Undoing the quarter turn gives (-2, 0, 0),
    // and dividing by scale 2 leaves the local (-1, 0, 0).
    child->transform.SetPosition({1, 2, 5});
    ExpectNear(child->transform.localPosition, {-1, 0, 0});
    ExpectNear(parent->transform.InverseTransformPoint(parent->transform.TransformPoint({0.5f, -1, 2})),
               {0.5f, -1, 2});
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalValues) {
    Scene scene;
    SceneObject* a = scene.CreateObject("a");
    a->transform.localPosition = {10, 0, 0};
    a->transform.localRotation = Euler(0, 90, 0);
    SceneObject* b = scene.CreateObject("b");
    b->transform.localPosition = {0, 0, 5};

    // Keeping the world pose means rewriting the local one: b becomes (-5, 0, -10) in the turned
    // space of a, yet stays at (0, 0, 5) in the world.
    b->transform.SetParent(&a->transform, true);
    ExpectNear(b->transform.GetPosition(), {0, 0, 5});
    ExpectNear(b->transform.Forward(), {0, 0, 1});
    EXPECT_EQ(a->transform.ChildCount(), 1);

    b->transform.SetParent(nullptr, true);
    ExpectNear(b->transform.GetPosition(), {0, 0, 5});
    EXPECT_EQ(a->transform.ChildCount(), 0);

    // Keeping local values moves the object with its new parent.
    b->transform.SetParent(&a->transform, false);
    ExpectNear(b->transform.localPosition, {0, 0, 5});
    // The parent's turn takes local (0, 0, 5) to (5, 0, 0), and its position adds 10 on x.
    ExpectNear(b->transform.GetPosition(), {15, 0, 0});

    // b is already a child of a, so this would close a loop in the parent chain and must be
    // refused.
    EXPECT_THROW(a->transform.SetParent(&b->transform), std::invalid_argument);
}

TEST(Scene, ActiveInHierarchyAndLifecycleOrder) {
    Scene scene("s", true);
    std::vector<std::string> log;
    SceneObject* root = scene.CreateObject("root");
    SceneObject* child = scene.CreateObject("child", &root->transform);
    auto* c1 = root->AddBehaviour<Counter>();
    c1->log = &log;
    c1->tag = "a";
    auto* c2 = child->AddBehaviour<Counter>();
    c2->log = &log;
    c2->tag = "b";

    // Switching off the root silences the child through the hierarchy while the child's own flag
    // stays set. Start is held back too, not only Update.
    root->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    scene.Update();
    EXPECT_TRUE(log.empty());

    root->SetActive(true);
    c2->enabled = false;
    scene.Update();
    scene.LateUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "a.late"}));
    log.clear();
    c2->enabled = true;
    scene.Update();
    // b's late Start still comes before a's Update: pending starts run ahead of the updates of
    // that frame. a is not started twice.
    EXPECT_EQ(log, (std::vector<std::string>{"b.start", "a.update", "b.update"}));
}

TEST(Template, CopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    BehaviourRegistry::Register<Holder>("Holder");
    Scene models("templates");
    Scene world("world", true);
    // Lives outside the template's subtree, so references to it have no counterpart in the copy
    // and must keep pointing here.
    SceneObject* external = world.CreateObject("external");

    SceneObject* root = models.CreateObject("root");
    root->transform.localPosition = {1, 0, 0};
    SceneObject* hand = models.CreateObject("hand", &root->transform);
    hand->transform.localPosition = {0, 1, 0};
    hand->layer = 7;
    auto* h = root->AddBehaviour<Holder>();
    auto* other = hand->AddBehaviour<Holder>();
    h->value = 42;
    // Set away from the default so that the 0 expected in the copy proves the field was not
    // carried over.
    h->runtimeOnly = 9;
    h->inside = hand;
    h->outside = external;
    h->peer = other;
    h->slots = {{&hand->transform, 2}, {&external->transform, 3}};
    // The two holders now refer to each other. Whichever is copied first points at one not yet
    // copied, so references can't all be resolved in a single pass over the objects.
    other->peer = h;

    SceneObject* parent = world.CreateObject("parent");
    parent->transform.localPosition = {0, 0, 10};
    SceneObject* copy = Instantiate(*root, world, &parent->transform);

    auto* ch = copy->GetBehaviour<Holder>();
    ASSERT_NE(ch, nullptr);
    SceneObject* copyHand = copy->transform.Find("hand")->gameObject;
    EXPECT_NE(copyHand, hand);
    EXPECT_EQ(copyHand->layer, 7);
    EXPECT_EQ(ch->value, 42);
    EXPECT_EQ(ch->runtimeOnly, 0);
    EXPECT_EQ(ch->inside, copyHand);
    EXPECT_EQ(ch->outside, external);
    EXPECT_EQ(ch->peer, copyHand->GetBehaviour<Holder>());
    EXPECT_EQ(ch->peer->peer, ch);
    ASSERT_EQ(ch->slots.size(), 2u);
    EXPECT_EQ(ch->slots[0].spot, &copyHand->transform);
    EXPECT_EQ(ch->slots[0].count, 2);
    EXPECT_EQ(ch->slots[1].spot, &external->transform);
    // Local values are kept under the new parent: (0, 0, 10) + (1, 0, 0) + (0, 1, 0).
    ExpectNear(copyHand->transform.GetPosition(), {1, 1, 10});
    // Awake runs once, after the whole copy is wired.
    EXPECT_EQ(ch->awakeCalls, 1);
    EXPECT_TRUE(ch->peerWiredAtAwake);
    // The template itself is untouched.
    EXPECT_EQ(h->inside, hand);
    EXPECT_EQ(h->awakeCalls, 0);
}
