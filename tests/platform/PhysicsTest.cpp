/*
 * Checks ray and line queries against box and sphere colliders, and the bounds those colliders
 * report. A fixture owns a scene, and its helpers place colliders there and cast rays; expected
 * distances follow by hand from position, size and scale. One test uses the scene of a running
 * engine instead, through the overloads that take no scene. The trigger setting is static and
 * outlives a test, so the test that changes it sets it back.
 */
#include "platform/physics/Physics.h"
#include "platform/Engine.h"
#include "platform/math/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    // Each component must differ by less than eps. A NaN component fails, since comparisons with
    // NaN are false.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class PhysicsScene : public ::testing::Test {
protected:
    Scene scene{"physics", true};

    // The size is the full edge length, so a default box at z = 5 spans z from 4.5 to 5.5.
    BoxCollider* Box(const char* name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f), int layer = 0) {
        SceneObject* o = scene.CreateObject(name);
        o->transform.localPosition = position;
        o->layer = layer;
        auto* box = o->AddBehaviour<BoxCollider>();
        box->size = size;
        return box;
    }
    SphereCollider* Sphere(const char* name, glm::vec3 position, float radius = 0.5f) {
        SceneObject* o = scene.CreateObject(name);
        o->transform.localPosition = position;
        auto* sphere = o->AddBehaviour<SphereCollider>();
        sphere->radius = radius;
        return sphere;
    }
    // Drops the query's own result: a miss is seen as an empty hit, which converts to false. This
    // relies on the query leaving no collider in the hit when it misses.
    RaycastHit Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance = Physics::Infinity,
                    int mask = LayerMask::DefaultRaycastLayers) {
        RaycastHit hit;
        Physics::Raycast(scene, Ray{origin, direction}, hit, maxDistance, mask);
        return hit;
    }
};

TEST_F(PhysicsScene, NearestOfTwoBoxesWithPointNormalAndDistance) {
    BoxCollider* far = Box("far", {0, 0, 10});
    BoxCollider* near = Box("near", {0, 0, 5}, {2, 2, 2});

    RaycastHit hit;
    // The direction need not be unit length.
    ASSERT_TRUE(Physics::Raycast(scene, Ray{{0.5f, 0.25f, 0}, {0, 0, 3}}, hit));
    EXPECT_EQ(hit.collider, near);
    // The near face is at z = 5 - 1 = 4. The distance is in world units, not in multiples of the
    // direction's length, which would give 4 / 3.
    EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    EXPECT_TRUE(Near(hit.point, {0.5f, 0.25f, 4}));
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));

    // From the far side the other box is nearest and its +z face answers.
    hit = Cast({0, 0, 20}, {0, 0, -1});
    EXPECT_EQ(hit.collider, far);
    // The far box ends at z = 10.5, and 20 - 10.5 = 9.5.
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    EXPECT_TRUE(Near(hit.normal, {0, 0, 1}));
}

TEST_F(PhysicsScene, LayerMaskSkipsExcludedLayers) {
    const int water = Layers::NameToLayer("Water");
    Box("near", {0, 0, 5}, glm::vec3(1.0f), water);
    BoxCollider* ignored = Box("ignored", {0, 0, 7}, glm::vec3(1.0f), Layers::NameToLayer("Ignore Raycast"));
    BoxCollider* far = Box("far", {0, 0, 10});

    // Clearing the Water bit removes the box at 5, and the default mask already leaves out the one
    // at 7, so the box at 10 answers.
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, LayerMask::DefaultRaycastLayers & ~(1 << water))
                  .collider,
              far);
    // The default mask leaves out "Ignore Raycast" but not Water.
    EXPECT_EQ(Cast({0, 0, 6}, {0, 0, 1}).collider, far);
    // Starting at z = 6 puts the Water box behind the ray, so the box at 7 is the nearest once
    // every layer is let in.
    EXPECT_EQ(Cast({0, 0, 6}, {0, 0, 1}, Physics::Infinity, LayerMask::Everything().value).collider, ignored);
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, 0));
}

TEST_F(PhysicsScene, MaximumDistanceIsInclusive) {
    Box("box", {0, 0, 5});
    // The box's front face is at 5 - 0.5 = 4.5, so that limit just reaches it and 4.49 does not.
    // Zero, negative and NaN limits must find nothing.
    const struct {
        float maxDistance;
        bool hits;
    } cases[] = {{4.5f, true}, {4.49f, false}, {100.0f, true}, {0.0f, false}, {-1.0f, false}, {NAN, false}};
    for (auto c : cases)
        EXPECT_EQ(bool(Cast({0, 0, 0}, {0, 0, 1}, c.maxDistance)), c.hits) << c.maxDistance;
}

TEST_F(PhysicsScene, MissLeavesTheHitEmpty) {
    Box("box", {0, 0, 5});
    RaycastHit hit;
    // Fills the hit first, so the miss that follows has to clear old data rather than leave a
    // fresh object alone.
    ASSERT_TRUE(Physics::Raycast(scene, Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(Physics::Raycast(scene, Ray{{0, 0, 0}, {0, 1, 0}}, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.distance, 0.0f);
    // A zero direction has nowhere to go.
    EXPECT_FALSE(Physics::Raycast(scene, Ray{{0, 0, 0}, {0, 0, 0}}, hit));
}

TEST_F(PhysicsScene, RotatedBoxIsHitOnItsOwnFaceNotItsBounds) {
    // Turned by 45 degrees, the unit box fills |x| + |z| <= 0.707, while its bounds are the square
    // up to 0.707 on both axes. The last ray runs along x - z = 1.2: it cuts the square's corner,
    // where x - z is 1.414, but passes outside the box.
    BoxCollider* box = Box("diamond", {0, 0, 0});
    box->transform->localRotation = Euler(0, 45, 0);

    // Its world bounds reach z = -0.707, but the slanted +x face is met later.
    RaycastHit hit = Cast({0.2f, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    const float s = std::sqrt(0.5f);
    // The turned +x face lies on s * x - s * z = 0.5, so at x = 0.2 the ray meets it at z = 0.2 -
    // 0.707 = -0.507.
    EXPECT_NEAR(hit.point.z, 0.2f - 0.5f / s, 1e-5f);
    EXPECT_TRUE(Near(hit.normal, {s, 0, -s}));
    // Through the corner of the bounds that the box does not fill.
    EXPECT_FALSE(Cast({-4.4f, 0, -5.6f}, {1, 0, 1}));
}

TEST_F(PhysicsScene, ScaledAndParentedBoxUsesTheWholeChain) {
    SceneObject* parent = scene.CreateObject("parent");
    parent->transform.localPosition = {0, 0, 10};
    parent->transform.localScale = {1, 1, 4};
    SceneObject* child = scene.CreateObject("child", &parent->transform);
    auto* box = child->AddBehaviour<BoxCollider>();
    box->center = {0, 0, 0.5f};

    // Local z from 0 to 1 becomes world z from 10 to 14.
    RaycastHit hit = Cast({0, 0, 20}, {0, 0, -1});
    EXPECT_EQ(hit.collider, box);
    EXPECT_FLOAT_EQ(hit.distance, 6.0f);
    EXPECT_TRUE(Near(hit.normal, {0, 0, 1}));
    // A mirrored scale keeps normals pointing out.
    parent->transform.localScale = {1, 1, -4};
    // The box now runs from z = 10 down to 6, so the face met first is its local +z face, yet its
    // world normal must be -z.
    hit = Cast({0, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(hit.distance, 6.0f);
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));
    // Flattened to nothing, it cannot be entered.
    parent->transform.localScale = {1, 0, 4};
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsScene, SphereRadiusFollowsTheLargestScaleComponent) {
    SphereCollider* sphere = Sphere("ball", {0, 0, 0});
    sphere->transform->localScale = {1, -3, 2};
    // The sign is ignored: the largest magnitude is 3, and 3 * 0.5 = 1.5.
    EXPECT_FLOAT_EQ(sphere->WorldRadius(), 1.5f);

    RaycastHit hit = Cast({0, 0, -10}, {0, 0, 1});
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_FLOAT_EQ(hit.distance, 8.5f);
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}));

    // Off the axis the normal is radial.
    hit = Cast({0, 1, -10}, {0, 0, 1});
    // From y * y + z * z = 1.5 * 1.5 with y = 1, z is about -1.118 on the side facing the ray.
    const float z = -std::sqrt(1.5f * 1.5f - 1.0f);
    EXPECT_TRUE(Near(hit.point, {0, 1, z}));
    EXPECT_TRUE(Near(hit.normal, glm::normalize(glm::vec3(0, 1, z))));
    EXPECT_FALSE(Cast({0, 1.6f, -10}, {0, 0, 1}));
}

TEST_F(PhysicsScene, RayStartingInsideReportsOnlyWhatItEnters) {
    // The origin lies inside both this box and the larger sphere; leaving them is not a hit, so
    // the small ball at 10 - 0.5 = 9.5 is the first.
    Box("around", {0, 0, 0}, glm::vec3(4.0f));
    Sphere("alsoAround", {0, 0, 0}, 3.0f);
    SphereCollider* ahead = Sphere("ahead", {0, 0, 10});
    RaycastHit hit = Cast({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(hit.collider, ahead);
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    // Behind the origin does not count either.
    EXPECT_FALSE(Cast({0, 0, 20}, {0, 0, 1}));
}

TEST_F(PhysicsScene, NonFiniteRayOriginsHitNothing) {
    // A camera ray built from bad numbers must not report a hit at a NaN distance.
    SphereCollider* sphere = Sphere("ball", {0, 0, 5});
    Box("box", {0, 0, 8});
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (glm::vec3 origin : {glm::vec3(nan, 0, 0), glm::vec3(0, 0, -inf), glm::vec3(0, nan, nan)}) {
        EXPECT_FALSE(Cast(origin, {0, 0, 1})) << origin.x << " " << origin.y << " " << origin.z;
        RaycastHit hit;
        // The collider is asked directly too, so it must reject such origins itself and not depend
        // on the scene query.
        EXPECT_FALSE(sphere->Raycast(Ray{origin, {0, 0, 1}}, hit, Physics::Infinity));
    }
}

TEST_F(PhysicsScene, InactiveObjectsDisabledCollidersAndTriggers) {
    SceneObject* group = scene.CreateObject("group");
    SceneObject* inside = scene.CreateObject("inside", &group->transform);
    inside->transform.localPosition = {0, 0, 3};
    inside->AddBehaviour<BoxCollider>();
    // The candidates stand in a row at z = 3, 5, 7 and 9, so the collider returned shows which
    // nearer ones were skipped.
    BoxCollider* disabled = Box("disabled", {0, 0, 5});
    BoxCollider* trigger = Box("trigger", {0, 0, 7});
    trigger->isTrigger = true;
    BoxCollider* solid = Box("solid", {0, 0, 9});

    // Deactivating the parent also takes the child's collider out of the query, though the child
    // itself is not touched.
    group->SetActive(false);
    disabled->enabled = false;
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}).collider, trigger);

    Physics::queriesHitTriggers = false;
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}).collider, solid);
    // Static state: left at false, it would make later tests pass through triggers.
    Physics::queriesHitTriggers = true;

    group->SetActive(true);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}).collider, inside->GetBehaviour<BoxCollider>());
}

TEST_F(PhysicsScene, EqualDistancesGoToTheFirstInSceneOrder) {
    // Box and sphere both begin at z = 4.5 on this ray, so only their order of creation can
    // decide.
    BoxCollider* first = Box("first", {0, 0, 5});
    Sphere("second", {0, 0, 5});
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}).collider, first);
}

TEST_F(PhysicsScene, LinecastStopsAtTheEnd) {
    BoxCollider* box = Box("box", {0, 0, 5});
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 4.5f}, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_FALSE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 4.4f}, hit));
    // The hit from the first call must not survive the miss.
    EXPECT_EQ(hit.collider, nullptr);
    // The line ends at the box's center, and the hit is on the top face at y = 0.5.
    ASSERT_TRUE(Physics::Linecast(scene, {0, 10, 5}, {0, 0, 5}, hit));
    EXPECT_TRUE(Near(hit.point, {0, 0.5f, 5}));
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}));
    // A line of zero length has no direction and hits nothing.
    EXPECT_FALSE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 10}, hit, 0));
}

TEST_F(PhysicsScene, QueriesWithoutSceneUseTheRunningOne) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit)); // no engine (or no scene) yet
    Engine engine;
    // The fixture's own scene stays empty here, so a hit can only come from the engine's scene.
    Scene& running = engine.SetScene(std::make_unique<Scene>("running"));
    SceneObject* o = running.CreateObject("box");
    o->transform.localPosition = {0, 0, 5};
    auto* box = o->AddBehaviour<BoxCollider>();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10.0f));
    EXPECT_EQ(hit.collider, box);
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 10}, hit));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, -1}}, hit));
}

TEST_F(PhysicsScene, WorldBoundsOfRotatedBoxAndScaledSphere) {
    BoxCollider* box = Box("box", {1, 2, 3}, {2, 1, 1});
    box->center = {0, 1, 0};
    box->transform->localRotation = Euler(0, 90, 0);
    Bounds b = box->GetBounds();
    // The rotation is about y, so the center offset along y stays: 2 + 1 = 3.
    EXPECT_TRUE(Near(b.center, {1, 3, 3}));
    // A quarter turn swaps the half sizes of x and z, from (1, 0.5, 0.5) to (0.5, 0.5, 1).
    EXPECT_TRUE(Near(b.extents, {0.5f, 0.5f, 1}));

    box->transform->localRotation = Euler(0, 45, 0);
    // At 45 degrees both half sizes add to each axis: (1 + 0.5) * 0.707 is about 1.06.
    const float e = 1.5f * std::sqrt(0.5f);
    EXPECT_TRUE(Near(box->GetBounds().extents, {e, 0.5f, e}));

    SphereCollider* sphere = Sphere("ball", {0, 0, 0}, 1.0f);
    sphere->center = {1, 0, 0};
    sphere->transform->localScale = {2, 0.5f, 1};
    b = sphere->GetBounds();
    // The local center is scaled per axis, 1 * 2 = 2, but the radius takes the largest scale, so
    // the size is 4 even along y, where the scale is 0.5.
    EXPECT_TRUE(Near(b.center, {2, 0, 0}));
    EXPECT_TRUE(Near(b.Size(), {4, 4, 4}));
}

TEST(Bounds, ContainsEncapsulateAndMinMax) {
    // The arguments are center and full size, so x runs from 1 - 1 = 0 to 1 + 1 = 2.
    Bounds b({1, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(b.Min(), {0, -1, -1}));
    EXPECT_TRUE(Near(b.Max(), {2, 1, 1}));
    EXPECT_TRUE(b.Contains({2, 1, 1})); // faces are inside
    EXPECT_FALSE(b.Contains({2.01f, 0, 0}));

    // Only the side facing the point moves; the other five stay where they were.
    b.Encapsulate(glm::vec3(-3, 0, 0));
    EXPECT_TRUE(Near(b.Min(), {-3, -1, -1}));
    EXPECT_TRUE(Near(b.Max(), {2, 1, 1}));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Near(b.Max(), {2, 5.5f, 1}));
    // This box starts at x = 3 - 1 = 2, exactly where the grown one ends, so touching counts as
    // intersecting. The next starts at 3.1 and leaves a gap.
    EXPECT_TRUE(b.Intersects(Bounds({3, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({4.1f, 0, 0}, {2, 2, 2})));
}

} // namespace
