/*
 * Checks how touching pairs are found and how they are reported to objects. The broad phase is
 * held against a plain test of every pair, over layouts chosen for rounding, size, crowding and
 * non-finite values, and over boxes that move between frames. The contact tests build a small
 * scene, step it and compare the log its recorders write, so both the events and their order
 * count. One contacts object lives through a whole test, because a pair is reported again only
 * after it has parted.
 */
#include "platform/physics/Contacts.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The reference answer: pairs come with the lower index first, in ascending order, and callers
// compare it element by element. An empty wanted list means every box is wanted; otherwise one
// wanted box is enough for a pair.
std::vector<BoundsPair> EveryPair(const std::vector<Bounds>& bounds, const std::vector<char>& wanted) {
    std::vector<BoundsPair> out;
    for (std::uint32_t i = 0; i < bounds.size(); ++i)
        for (std::uint32_t j = i + 1; j < bounds.size(); ++j) {
            if (!wanted.empty() && !wanted[i] && !wanted[j]) continue;
            if (bounds[i].Intersects(bounds[j])) out.emplace_back(i, j);
        }
    return out;
}

Bounds Box(glm::vec3 center, glm::vec3 size) {
    return Bounds(center, size);
}

// A row of unit cubes `step` apart along x: at a step of 1 their faces touch, at any float step.
std::vector<Bounds> Row(int count, float step, float start = 0.0f) {
    std::vector<Bounds> row;
    // Each centre is worked out from start, not added to the last one, so rounding errors don't
    // pile up along the row.
    for (int i = 0; i < count; ++i)
        row.push_back(Box({start + static_cast<float>(i) * step, 0, 0}, glm::vec3(step)));
    return row;
}

float Uniform(std::mt19937& random, float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(random);
}

// The seed makes a failure repeatable. Centres stay within 1 of y = 0, so the boxes spread out
// mainly over x and z.
std::vector<Bounds> Scattered(int count, float spread, float size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Bounds> out;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c(Uniform(random, -spread, spread), Uniform(random, -1, 1),
                          Uniform(random, -spread, spread));
        out.push_back(Box(c, {Uniform(random, 0, size), Uniform(random, 0, size), Uniform(random, 0, size)}));
    }
    return out;
}

struct Layout {
    std::string name;
    std::vector<Bounds> bounds;
};

std::vector<Layout> Layouts() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Layout> layouts;
    layouts.push_back(
        {"overlapping",
         {Box({0, 0, 0}, {2, 2, 2}), Box({1, 1, 1}, {2, 2, 2}), Box({-0.5f, 0, 0.5f}, {1, 1, 1})}});
    // The first two share the face at x = 0.5, the first and third an edge, and the third and
    // fourth the corner (1.5, 1.5, 0.5).
    layouts.push_back({"touching faces, edges and a corner",
                       {Box({0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {1, 1, 1}), Box({1, 1, 0}, {1, 1, 1}),
                        Box({2, 2, 1}, {1, 1, 1}), Box({3.0001f, 0, 0}, {1, 1, 1})}});
    // Steps no float holds exactly, near and far from the origin.
    layouts.push_back({"touching at awkward steps", Row(40, 0.1f, 1000.3f)});
    layouts.push_back({"touching far from the origin", Row(30, 0.7f, -123456.7f)});
    // Each pair touches by Intersects, yet one's upper end rounds below the other's lower end.
    std::vector<Bounds> rounded;
    // x and w are the centres of a pair, y and z their half widths. In the first, -15.778 + 0.983
    // and -8.864 - 5.931 both come to about -14.795.
    for (glm::vec4 t : {glm::vec4(-15.7784729f, 0.983468354f, 5.930655f, -8.86434937f),
                        glm::vec4(-2.80186462f, 3.9000771f, 2.94511557f, 4.04332829f),
                        glm::vec4(0.615180969f, 1.05391252f, 3.3206358f, 4.9897294f),
                        glm::vec4(8.80201721f, 6.21806192f, 6.80440044f, 21.8244801f)}) {
        // The list grows by two per round, so y is 0, 3, 6 and 9, and boxes 1 high never meet
        // another row.
        const float y = 1.5f * static_cast<float>(rounded.size()); // one pair per row, along x
        rounded.push_back(Box({t.x, y, 0}, {2 * t.y, 1, 1}));
        rounded.push_back(Box({t.w, y, 0}, {2 * t.z, 1, 1}));
    }
    layouts.push_back({"touching where interval ends round apart", rounded});
    layouts.push_back(
        {"far apart", {Box({0, 0, 0}, {1, 1, 1}), Box({100, 0, 0}, {1, 1, 1}), Box({0, 0, 100}, {1, 1, 1})}});
    // Apart on the axis they spread along, together on the others, and the other way round.
    layouts.push_back({"apart on one axis only",
                       {Box({0, 0, 0}, {1, 50, 1}), Box({0, 10, 5}, {1, 1, 1}), Box({0, 20, 0}, {1, 1, 1}),
                        Box({0, 30, 0.4f}, {1, 1, 1})}});
    std::vector<Bounds> large = Scattered(60, 20.0f, 1.0f, 3);
    large.push_back(Box({0, 0, 0}, {30, 1, 30}));
    large.push_back(Box({-100, 0, 0}, {500, 0.1f, 0.1f}));
    layouts.push_back({"large against small", large});
    // Identical boxes all meet: 50 * 49 / 2 = 1225 pairs.
    layouts.push_back({"many in one place", std::vector<Bounds>(50, Box({3, 0, 3}, {1, 1, 1}))});
    // Touching counts, so the last point lies in the flat plate, though it misses the first point.
    layouts.push_back({"flat and empty boxes",
                       {Box({0, 0, 0}, {0, 0, 0}), Box({0, 0, 0}, {2, 0, 2}), Box({0.5f, 0, 0}, {0, 0, 0})}});
    layouts.push_back({"scattered", Scattered(300, 30.0f, 3.0f, 11)});
    Bounds endless;
    endless.center = {0, 0, 0};
    endless.extents = {inf, inf, inf};
    Bounds lost;
    lost.center = {nan, 0, 0};
    lost.extents = {1, 1, 1};
    // Its lower end on x is infinity minus infinity, which is NaN, though neither field is NaN
    // itself.
    Bounds gone;
    gone.center = {inf, 0, 0};
    gone.extents = {inf, 1, 1};
    layouts.push_back({"infinite and NaN",
                       {Box({0, 0, 0}, {1, 1, 1}), endless, lost, gone, Box({1e30f, 0, 0}, {1, 1, 1})}});
    return layouts;
}

TEST(BroadPhase, FindsWhatTestingEveryPairFindsInTheSameOrder) {
    // One object and one result vector serve all layouts, so nothing of an earlier call may show
    // in a later one.
    BroadPhase broadPhase;
    std::vector<BoundsPair> pairs;
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        broadPhase.FindPairs(layout.bounds, {}, pairs);
        EXPECT_EQ(pairs, EveryPair(layout.bounds, {}));
        // Only pairs with a wanted box: every third one here.
        std::vector<char> wanted(layout.bounds.size());
        for (size_t i = 0; i < wanted.size(); i += 3)
            wanted[i] = 1;
        broadPhase.FindPairs(layout.bounds, wanted, pairs);
        EXPECT_EQ(pairs, EveryPair(layout.bounds, wanted));
    }
}

// Boxes drift by up to 0.5 on x and z a frame while the same broad phase is reused, so whatever it
// keeps between calls must still give the full answer.
TEST(BroadPhase, FollowsBoxesMovedBetweenFrames) {
    BroadPhase broadPhase;
    std::vector<BoundsPair> pairs;
    std::vector<Bounds> bounds = Scattered(200, 15.0f, 2.0f, 5);
    std::mt19937 random(9);
    for (int frame = 0; frame < 20; ++frame) {
        for (Bounds& b : bounds)
            b.center += glm::vec3(Uniform(random, -0.5f, 0.5f), 0.0f, Uniform(random, -0.5f, 0.5f));
        broadPhase.FindPairs(bounds, {}, pairs);
        ASSERT_EQ(pairs, EveryPair(bounds, {})) << "frame " << frame;
    }
}

// Hears of its object's contacts, in one log for the whole scene.
class Recorder : public SceneBehaviour, public ContactReceiver {
public:
    // Must be set before the first step: the callbacks use it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider* other) override {
        // The receiver comes first; "<" marks a trigger and "|" a collision.
        log->push_back(gameObject->name + "<" + other->gameObject->name);
    }
    void OnCollisionEnter(const Collision& c) override {
        log->push_back(gameObject->name + "|" + c.gameObject->name);
    }
};

class ContactScene : public ::testing::Test {
protected:
    Scene scene{"contacts", true};
    PhysicsContacts contacts;
    std::vector<std::string> log;

    SceneObject* Object(const char* name, glm::vec3 position, bool listens) {
        SceneObject* o = scene.CreateObject(name);
        o->transform.localPosition = position;
        if (listens) o->AddBehaviour<Recorder>()->log = &log;
        return o;
    }
    std::vector<std::string> Step() {
        log.clear();
        contacts.Step(scene);
        return log;
    }
};

using Log = std::vector<std::string>;

TEST_F(ContactScene, PairsAreReportedOnEnterOnlyAndAgainAfterTheyParted) {
    SceneObject* zone = Object("zone", {0, 0, 0}, true);
    zone->AddBehaviour<BoxCollider>()->isTrigger = true;
    // No recorder here, so each contact of the ball yields one line, from the other side.
    SceneObject* ball = Object("ball", {5, 0, 0}, false);
    ball->AddBehaviour<SphereCollider>();
    SceneObject* wall = Object("wall", {5, 0, 1}, true);
    wall->AddBehaviour<BoxCollider>();

    EXPECT_EQ(Step(), (Log{"wall|ball"})); // the sphere's surface reaches the wall's face
    ball->transform.localPosition = {0.2f, 0, 0};
    EXPECT_EQ(Step(), (Log{"zone<ball"})); // into the zone, away from the wall
    EXPECT_EQ(Step(), Log{});              // staying in: nothing more
    ball->transform.localPosition = {0.4f, 0, 0};
    EXPECT_EQ(Step(), Log{});
    ball->transform.localPosition = {9, 0, 0};
    EXPECT_EQ(Step(), Log{}); // out
    ball->transform.localPosition = {0, 0, 0};
    EXPECT_EQ(Step(), (Log{"zone<ball"})); // and in again
}

TEST_F(ContactScene, BegunPairsComeInSceneOrderWhereverTheyLie) {
    // Created from right to left and top to bottom, so the sweep meets them the other way round.
    SceneObject* a = Object("a", {3, 3, 0}, true);
    SceneObject* b = Object("b", {2, 2, 0}, false);
    SceneObject* c = Object("c", {1, 1, 0}, true);
    SceneObject* d = Object("d", {0, 0, 0}, false);
    // Sides of 4 make all four boxes overlap, even a and d, which are 3 apart on x and y.
    for (SceneObject* o : {a, b, c, d})
        o->AddBehaviour<BoxCollider>()->size = glm::vec3(4.0f);
    b->GetBehaviour<BoxCollider>()->isTrigger = true;
    // One pair with no receiver (b, d) and one of an object with itself: neither is reported.
    d->AddBehaviour<SphereCollider>();
    // a and c both listen, so each logs the other. c meets d twice, by its box and its sphere; a
    // meets only the box, as a's nearest edge, at x = y = 1, is 1.41 from the sphere's centre and
    // the radius is 0.5.
    EXPECT_EQ(Step(), (Log{"a<b", "a|c", "c|a", "a|d", "c<b", "c|d", "c|d"}));
}

TEST_F(ContactScene, NaNSpheresTouchNothing) {
    SceneObject* zone = Object("zone", {0, 0, 0}, true);
    zone->AddBehaviour<SphereCollider>()->isTrigger = true;
    SceneObject* lost = Object("lost", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, false);
    lost->AddBehaviour<SphereCollider>();
    // Shares the zone's centre, so only its NaN radius keeps them from touching.
    SceneObject* huge = Object("huge", {0, 0, 0}, false);
    huge->AddBehaviour<SphereCollider>()->radius = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Step(), Log{});
}

} // namespace
