/*
 * Runs an engine with navigation installed over small scenes of box colliders, and checks where
 * agents walk, what their status says and when the mesh is built or freed. Boxes on the ground
 * layer give the walkable surface and boxes on the obstacle layer block it. A test fills a scene,
 * hands it to Run, sets destinations and then steps frames of fixed length. Run moves the scene
 * into the engine, so later changes go through the `scene` member, while agents are still reached
 * by the raw pointers taken earlier.
 */
#include "platform/navigation/Navigation.h"
#include "platform/Engine.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace platform;

namespace {

constexpr float dt = 1.0f / 60.0f;
constexpr int groundLayer = 10;
constexpr int obstacleLayer = 13;

// Distance on the ground plane. Height is left out, so an agent standing slightly above or below
// its goal still counts as arrived.
float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Remembers where its object stood in the update and in the late update of the last frame.
class PoseProbe : public SceneBehaviour {
public:
    glm::vec3 inUpdate{0.0f}, inLateUpdate{0.0f};
    void Update() override { inUpdate = transform->GetPosition(); }
    void LateUpdate() override { inLateUpdate = transform->GetPosition(); }
};

// An engine with navigation installed, running a scene with a 12 x 12 ground around the origin.
class Navigating : public ::testing::Test {
protected:
    Engine engine;
    Scene* scene = nullptr;

    // The layers get their names before navigation is installed and before a test builds its
    // scene.
    void SetUp() override {
        Layers::SetName(groundLayer, "Ground");
        Layers::SetName(obstacleLayer, "Obstacle");
        InstallNavigation(engine);
    }
    // Layer names are shared by the whole process, so they are restored for the tests that follow.
    void TearDown() override { Layers::ResetToDefaults(); }

    // The box is 0.1 thick and centred at y = -0.05, which puts its top at y = 0, where the agents
    // and goals are placed.
    static std::unique_ptr<Scene> GroundScene(const char* name = "nav", float side = 12.0f) {
        auto s = std::make_unique<Scene>(name, true);
        AddBox(*s, groundLayer, {0.0f, -0.05f, 0.0f}, {side, 0.1f, side});
        return s;
    }
    static BoxCollider* AddBox(Scene& s, int layer, glm::vec3 position, glm::vec3 size) {
        SceneObject* o = s.CreateObject("Box");
        o->layer = layer;
        o->transform.localPosition = position;
        auto* box = o->AddBehaviour<BoxCollider>();
        box->size = size;
        return box;
    }
    static NavAgent* AddAgent(Scene& s, glm::vec3 position) {
        SceneObject* o = s.CreateObject("Agent");
        o->transform.localPosition = position;
        return o->AddBehaviour<NavAgent>();
    }
    // Takes ownership: the caller's pointer is null afterwards, and `scene` points at the scene
    // the engine now runs.
    void Run(std::unique_ptr<Scene> s) { scene = &engine.SetScene(std::move(s)); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }
};

TEST_F(Navigating, APathGoesAroundAnObstacleAndTheAgentMovesBeforeTheLateUpdate) {
    auto s = GroundScene();
    // A wall across the straight line, open at both ends.
    AddBox(*s, obstacleLayer, {0.0f, 0.5f, 0.0f}, {6.0f, 1.0f, 0.4f});
    NavAgent* agent = AddAgent(*s, {0.5f, 0.0f, -3.0f});
    // The probe sits on the agent's own object, so both of its readings are of the agent's
    // position.
    auto* probe = agent->gameObject->AddBehaviour<PoseProbe>();
    Run(std::move(s));
    ASSERT_TRUE(Navigation::current && Navigation::current->HasMesh());

    const glm::vec3 goal{0.5f, 0.0f, 3.0f};
    EXPECT_TRUE(agent->SetDestination(goal));
    float widest = 0.0f;
    bool movedInFrame = false;
    // Gives the agent at most 900 frames (15 s) and stops early once it is within 0.2 of the goal.
    for (int i = 0; i < 900 && Flat(agent->transform->GetPosition(), goal) > 0.2f; ++i) {
        Frames(1);
        const glm::vec3 p = agent->transform->GetPosition();
        widest = std::max(widest, std::abs(p.x));
        // Never through the wall (its half-depth plus the agent's radius, less a cell of slack).
        ASSERT_FALSE(std::abs(p.x) < 3.0f && std::abs(p.z) < 0.4f) << "at " << p.x << ", " << p.z;
        // The two readings differ only if something moved the object between the update and the
        // late update of one frame.
        movedInFrame |= probe->inLateUpdate != probe->inUpdate;
    }
    EXPECT_LT(Flat(agent->transform->GetPosition(), goal), 0.2f);
    // The wall ends at x = 3, so a larger |x| shows that the agent went round an end.
    EXPECT_GT(widest, 3.0f);
    EXPECT_TRUE(movedInFrame);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(agent->GetDestination(), goal);
}

// Covers the ways to be invalid: a start at x = 40 when the ground ends at 6, a goal as far out,
// and a disabled agent. The walker is the valid one to compare with.
TEST_F(Navigating, AgentsOffTheMeshOrWithoutAReachablePlaceAreInvalid) {
    auto s = GroundScene();
    NavAgent* offMesh = AddAgent(*s, {40.0f, 0.0f, 0.0f});
    NavAgent* farGoal = AddAgent(*s, {-2.0f, 0.0f, 0.0f});
    NavAgent* disabled = AddAgent(*s, {2.0f, 0.0f, 0.0f});
    NavAgent* walker = AddAgent(*s, {0.0f, 0.0f, 3.0f});
    Run(std::move(s));
    disabled->SetEnabled(false);

    // The answer comes at once, before a frame has run.
    EXPECT_FALSE(offMesh->SetDestination({0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(farGoal->SetDestination({0.0f, 0.0f, 40.0f}));
    Frames(2);
    EXPECT_FALSE(offMesh->IsOnNavMesh());
    EXPECT_EQ(offMesh->PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(farGoal->PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(disabled->PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(walker->PathStatus(), NavMeshPathStatus::PathComplete); // standing, nothing asked

    // A rebuilt mesh that no longer holds the walker's place loses it.
    AddBox(*scene, obstacleLayer, {0.0f, 0.5f, 3.0f}, {3.0f, 1.0f, 3.0f});
    // The new box covers x -1.5..1.5 and z 1.5..4.5 with the walker at its centre. The mesh is
    // rebuilt in the next frame, not when the collider is added.
    Frames(1);
    EXPECT_FALSE(walker->IsOnNavMesh());
    EXPECT_EQ(walker->PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(farGoal->PathStatus(), NavMeshPathStatus::PathInvalid);
}

// The ground has the usual size and place and differs only in its layer, so the layer alone
// decides that there is no mesh. Navigation::current still exists and can be asked.
TEST_F(Navigating, ASceneWithoutWalkableGroundHasNoMeshAndOnlyInvalidAgents) {
    auto s = std::make_unique<Scene>("bare", true);
    AddBox(*s, 0, {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 12.0f}); // on the default layer
    NavAgent* agent = AddAgent(*s, {0.0f, 0.0f, 0.0f});
    Run(std::move(s));
    EXPECT_FALSE(Navigation::current->HasMesh());
    EXPECT_FALSE(agent->SetDestination({1.0f, 0.0f, 1.0f}));
    Frames(1);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathInvalid);
}

TEST_F(Navigating, ASpeedChangeTakesEffectAtOnceAndZeroStops) {
    // The larger ground leaves room for a 24 unit route. The agent covers about 1 + 2 + 4 + 1 = 8
    // units in all, so it never slows down for its arrival.
    auto s = GroundScene("nav", 30.0f);
    NavAgent* agent = AddAgent(*s, {-12.0f, 0.0f, 0.0f});
    agent->speed = 2.0f;
    agent->acceleration = 100.0f; // no run-up to blur the measure
    Run(std::move(s));
    agent->SetDestination({12.0f, 0.0f, 0.0f});
    Frames(30);
    // Sixty frames are one second, so on this straight route the distance covered equals the
    // speed.
    auto covered = [&](int frames) {
        const glm::vec3 before = agent->transform->GetPosition();
        Frames(frames);
        return Flat(agent->transform->GetPosition(), before);
    };
    EXPECT_NEAR(covered(60), 2.0f, 0.15f);
    agent->SetSpeed(4.0f);
    EXPECT_NEAR(covered(60), 4.0f, 0.25f);
    agent->speed = 1.0f; // a plain write is taken at the next step
    EXPECT_NEAR(covered(60), 1.0f, 0.15f);
    agent->SetSpeed(0.0f);
    // A few frames to brake before measuring the standstill.
    Frames(10);
    EXPECT_LT(covered(60), 0.01f);
    // Speed 0 only halts the agent; its path stays valid.
    EXPECT_NE(agent->PathStatus(), NavMeshPathStatus::PathInvalid);
}

TEST_F(Navigating, ADisabledAgentStandsAndGoesOnWhenEnabledAndAHandMoveIsATeleport) {
    auto s = GroundScene();
    NavAgent* agent = AddAgent(*s, {-4.0f, 0.0f, 0.0f});
    Run(std::move(s));
    const glm::vec3 goal{4.0f, 0.0f, 0.0f};
    agent->SetDestination(goal);
    Frames(30);
    agent->SetEnabled(false);
    const glm::vec3 stopped = agent->transform->GetPosition();
    Frames(30);
    // Exact equality: while the agent is disabled, nothing may write its position, not even a
    // small correction.
    EXPECT_EQ(agent->transform->GetPosition(), stopped);
    EXPECT_EQ(agent->GetDestination(), goal);

    agent->SetEnabled(true);
    Frames(600);
    EXPECT_LT(Flat(agent->transform->GetPosition(), goal), 0.2f);

    // Put down elsewhere while enabled: it walks from there, not from where the crowd had it.
    agent->transform->SetPosition({0.0f, 0.0f, 4.0f});
    agent->SetDestination({0.0f, 0.0f, 5.0f});
    Frames(1);
    // If the crowd's old position had won, the agent would be back near (4, 0, 0), more than 5
    // units away.
    EXPECT_LT(Flat(agent->transform->GetPosition(), {0.0f, 0.0f, 4.0f}), 0.1f);
    Frames(300);
    EXPECT_LT(Flat(agent->transform->GetPosition(), {0.0f, 0.0f, 5.0f}), 0.2f);
}

TEST_F(Navigating, TwoAgentsHeadOnKeepApartAndBothArrive) {
    auto s = GroundScene();
    NavAgent* a = AddAgent(*s, {-3.0f, 0.0f, 0.0f});
    NavAgent* b = AddAgent(*s, {3.0f, 0.0f, 0.0f});
    Run(std::move(s));
    a->SetDestination({3.0f, 0.0f, 0.0f});
    b->SetDestination({-3.0f, 0.0f, 0.0f});
    float closest = 100.0f;
    // Runs all 900 frames without an early exit, so the smallest gap covers the whole passing and
    // both agents have time to arrive.
    for (int i = 0; i < 900; ++i) {
        Frames(1);
        closest = std::min(closest, Flat(a->transform->GetPosition(), b->transform->GetPosition()));
    }
    EXPECT_GT(closest, 0.45f); // radii 0.3 each; the crowd lets them brush, never pass through
    EXPECT_LT(Flat(a->transform->GetPosition(), {3.0f, 0.0f, 0.0f}), 0.3f);
    EXPECT_LT(Flat(b->transform->GetPosition(), {-3.0f, 0.0f, 0.0f}), 0.3f);
}

TEST_F(Navigating, ANewSceneFreesTheOldMeshAndCrowd) {
    auto first = GroundScene("first");
    NavAgent* old = AddAgent(*first, {0.0f, 0.0f, 0.0f});
    Run(std::move(first));
    old->SetDestination({3.0f, 0.0f, 0.0f});
    Frames(5);
    EXPECT_EQ(NavMesh::LiveCount(), 1);

    auto second = GroundScene("second");
    NavAgent* fresh = AddAgent(*second, {1.0f, 0.0f, 1.0f});
    Run(std::move(second));
    // Counted before a frame has run, so the old mesh must go during the scene change itself.
    // `old` is not used from here on.
    EXPECT_EQ(NavMesh::LiveCount(), 1);
    EXPECT_EQ(&Navigation::current->GetScene(), scene);
    Frames(5);
    EXPECT_TRUE(fresh->IsOnNavMesh());

    // A level copied in later (a collider on the walkable layer) rebuilds in place.
    AddBox(*scene, groundLayer, {20.0f, -0.05f, 0.0f}, {6.0f, 0.1f, 6.0f});
    Frames(1);
    // Still one: the rebuilt mesh replaces the earlier one instead of joining it.
    EXPECT_EQ(NavMesh::LiveCount(), 1);
    EXPECT_TRUE(fresh->IsOnNavMesh());
    // The new patch starts at x = 17 and the old ground ends at x = 6. True therefore means that a
    // place was found at the goal, not that a path leads all the way there.
    EXPECT_TRUE(fresh->SetDestination({20.0f, 0.0f, 0.0f}));
}

} // namespace

// A box of no width or length has nothing to stand on: alone it makes no mesh, beside real
// ground it changes nothing.
TEST_F(Navigating, GroundOfNoWidthOrLengthMakesNoMeshInsteadOfACrash) {
    // No width, no length, and no extent at all.
    for (glm::vec3 size : {glm::vec3(0.0f, 0.1f, 12.0f), glm::vec3(12.0f, 0.1f, 0.0f), glm::vec3(0.0f)}) {
        SCOPED_TRACE(size.x + size.z);
        auto thin = std::make_unique<Scene>("thin", true);
        AddBox(*thin, groundLayer, {0.0f, -0.05f, 0.0f}, size);
        Run(std::move(thin));
        EXPECT_FALSE(Navigation::current->HasMesh());
        EXPECT_FALSE(Navigation::HasWalkableSurface(*scene));

        auto beside = GroundScene();
        // The same empty box now lies above real ground, which must still give a mesh and accept a
        // destination.
        AddBox(*beside, groundLayer, {3.0f, 0.5f, 0.0f}, size);
        NavAgent* agent = AddAgent(*beside, {-4.0f, 0.0f, 0.0f});
        Run(std::move(beside));
        ASSERT_TRUE(Navigation::current->HasMesh());
        EXPECT_TRUE(agent->SetDestination({4.0f, 0.0f, 4.0f}));
    }
}
