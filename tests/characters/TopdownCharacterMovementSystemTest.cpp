/*
 * Drives the movement system through a MasterSystem, one OnUpdate of 0.1 s at a time, and reads
 * the outcome from two transforms: the walker's for the step and its child model's for the turn. A
 * walker is announced with the spawned event and taken out with the removed event. The tests cover
 * the step along the input, the limited turn rate, the casts that stop a step at a wall, and the
 * cases that skip part of this.
 */
#include "characters/TopdownCharacterMovementSystem.h"

#include "characters/TopDownCharacterMovementComponent.h"
#include "core/EntityComponent.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/EngineTypes.h"
#include "platform/math/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "runtime/MasterSystem.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

using namespace Tamsel;

namespace {

constexpr int wallLayer = 8;
constexpr float frame = 0.1f;

class TopdownMovementTest : public ::testing::Test {
protected:
    // The master gets pointers to stat and world. Members are destroyed in reverse order, so
    // declaring these two first keeps them alive until the master is gone.
    GameStat stat;
    platform::Scene world{"world", true};
    std::unique_ptr<MasterSystem> master;
    TopDownCharacterMovementComponent* movement = nullptr;
    Entity* walker = nullptr;
    platform::Transform* model = nullptr;

    void SetUp() override {
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        std::vector<std::unique_ptr<AGameSystem>> systems;
        systems.push_back(std::make_unique<TopdownCharacterMovementSystem>());
        master = std::make_unique<MasterSystem>(&stat, std::move(systems), &world);
    }

    // A walker at the origin facing +z, moving along +z at 10 units a second (1 unit a frame).
    void AddWalker(int casts = 1, bool throughWall = false) {
        platform::SceneObject* o = world.CreateObject("walker");
        model = &world.CreateObject("model", &o->transform)->transform;
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto m = std::make_unique<TopDownCharacterMovementComponent>();
        m->graphicRoot = model;
        m->speed = 10.0f;
        m->movementInput = {0, 0, 1};
        // The mask has one bit for each layer: 1 << 8 is 256, the bit of the layer that AddWall
        // puts its boxes on.
        m->avoidLayerMask.value = 1 << wallLayer;
        m->castExtraRange = 1.0f;
        m->castRayNumbers = casts;
        m->moveThroughWall = throughWall;
        // The raw pointer is taken before the move below empties m. From then on the entity's
        // component list owns the component, and the tests change its settings through this
        // pointer.
        movement = m.get();
        ec->components.push_back(std::move(m));
        walker = ec->ToEntity();
        master->gameEvent->onSpawnedEntity.Invoke(walker);
    }
    // The size is the full extent, so a wall centred at z = 1.5 and 0.2 thick has its near face at
    // z = 1.4.
    void AddWall(glm::vec3 center, glm::vec3 size) {
        platform::SceneObject* o = world.CreateObject("wall");
        o->layer = wallLayer;
        o->transform.localPosition = center;
        o->AddBehaviour<platform::BoxCollider>()->size = size;
    }
    glm::vec3 Position() const { return walker->transform->GetPosition(); }
    // With x as the first argument, the angle is 0 along +z and 90 along +x.
    float ModelYaw() const {
        const glm::vec3 f = model->Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

} // namespace

TEST_F(TopdownMovementTest, WalksAlongTheInputAndTurnsTheModelAtMostItsTurnRate) {
    AddWalker();
    movement->movementInput = {2, 0, 0}; // along +x, twice the speed: 90 degrees off the model
    master->OnUpdate(frame);
    EXPECT_NEAR(Position().x, 2.0f, 1e-5f);
    // 6.28 rad/s for 0.1 s.
    EXPECT_NEAR(ModelYaw(), glm::degrees(0.628f), 1e-2f);
    // At 0.628 rad a frame the quarter turn of 1.571 rad is complete in the third frame, and the
    // model must hold still for the remaining three.
    for (int i = 0; i < 5; ++i)
        master->OnUpdate(frame);
    EXPECT_NEAR(ModelYaw(), 90.0f, 1e-3f); // reached, not overshot
}

TEST_F(TopdownMovementTest, TinyInputOrMovingThroughWallsSkipsPartsOfTheStep) {
    struct Case {
        const char* what;
        glm::vec3 input;
        bool throughWall;
        float z;   // after one frame, with a wall just ahead
        float yaw; // of the model
    };
    const Case cases[] = {
        {"an input of length 0.001 neither moves nor turns", {0.001f, 0, 0}, false, 0.0f, 0.0f},
        {"through walls it moves but does not turn", {0.6f, 0, 0.8f}, true, 0.8f, 0.0f},
    };
    // The next test stops the same slanted input with a wall at this distance, so the step to z =
    // 0.8 here is owed to moveThroughWall alone.
    AddWall({0, 0, 1.5f}, {4, 4, 0.2f});
    AddWalker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One walker serves both cases, so its place and the model's own turn have to be set back
        // before each.
        walker->transform->SetPosition({0, 0, 0});
        model->localRotation = glm::quat(1, 0, 0, 0);
        movement->movementInput = c.input;
        movement->moveThroughWall = c.throughWall;
        master->OnUpdate(frame);
        EXPECT_NEAR(Position().z, c.z, 1e-5f);
        EXPECT_NEAR(ModelYaw(), c.yaw, 1e-3f);
    }
}

TEST_F(TopdownMovementTest, AWallWithinTheStepAndTheExtraRangeStopsTheStep) {
    struct Case {
        float wallZ;
        float z; // after one frame
    };
    // A step of 1 and an extra range of 1: the casts reach z = 2.
    for (Case c : {Case{1.5f, 0.0f}, Case{2.5f, 1.0f}}) {
        SCOPED_TRACE(c.wallZ);
        // The near faces lie at z = 1.4 and z = 2.4, one inside the reach of the casts and one
        // beyond it.
        AddWall({0, 0, c.wallZ}, {4, 4, 0.2f});
        AddWalker();
        movement->movementInput = {0.6f, 0, 0.8f}; // turn a little, too
        master->OnUpdate(frame);
        // A full step of 1 along (0.6, 0, 0.8) gains only 0.8 in z, so the second case ends at 0.8
        // and the first at 0.
        EXPECT_NEAR(Position().z, c.z * 0.8f, 1e-5f);
        EXPECT_GT(ModelYaw(), 0.0f); // turned even when stopped
        // The old wall is switched off because it would stop the next walker too, and renamed so
        // that Find("wall") means the new wall in the next round.
        world.Find("wall")->SetActive(false);
        world.Find("wall")->name = "old wall";
        master->gameEvent->onRemovedEntity.Invoke(walker);
    }
}

TEST_F(TopdownMovementTest, TheFanFindsWallsBesideTheStraightCast) {
    // A post 2 units ahead and 0.3 to the right: the straight cast passes it, the +10 degree cast
    // (which reaches x = 0.35 at z = 2) hits it.
    AddWall({0.3f, 0, 1.9f}, {0.1f, 1, 0.2f});
    // The post spans x = 0.25 to 0.35 with its near face at z = 1.8. There the 10 degree cast is
    // at x = 1.8 * tan(10) = 0.32, inside the post, while the straight cast stays at x = 0.
    for (int casts : {1, 3}) {
        SCOPED_TRACE(casts);
        AddWalker(casts);
        master->OnUpdate(frame);
        EXPECT_NEAR(Position().z, casts == 1 ? 1.0f : 0.0f, 1e-5f);
        // The post serves both rounds, but the first walker has moved on to z = 1, so the second
        // round needs a new one that starts at the origin.
        walker->gameObject->SetActive(false);
        master->gameEvent->onRemovedEntity.Invoke(walker);
    }
}
