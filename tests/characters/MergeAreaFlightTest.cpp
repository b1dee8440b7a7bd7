// The merge area is the player's, not an area's: the flight to another area takes it along, with
// the free workers on it, while workers at work spots stay in their own area.
#include "CharacterFixture.h"

#include "characters/MergeAreaFootprint.h"
#include "game/Area.h"
#include "game/Level.h"

namespace {

class MergeAreaFlight : public CharacterFixture {
protected:
    Area* first = nullptr;
    Area* second = nullptr;
    static constexpr glm::vec3 home{0.0f, 0.0f, -2.0f}; // where the fixture puts the merge area

    void SetUp() override {
        CharacterFixture::SetUp();
        auto* level = scene.CreateObject("Level")->AddBehaviour<::Level>();
        first = MakeArea("Area1", {0.0f, 14.0f, 0.0f});
        // A pose higher up: the merge area follows along the ground only.
        second = MakeArea("Area2", {40.0f, 16.0f, 3.0f});
        first->rightArea = second;
        second->leftArea = first;
        level->initArea = first;
        stat.currentLevel = level;
        stat.currentArea = first;
    }

    Area* MakeArea(const std::string& name, glm::vec3 cameraPosition) {
        platform::SceneObject* o = scene.CreateObject(name);
        platform::SceneObject* pose = scene.CreateObject(name + "Camera", &o->transform);
        pose->transform.localPosition = cameraPosition;
        auto* area = o->AddBehaviour<Area>();
        area->cameraTransform = &pose->transform;
        return area;
    }

    glm::vec3 AreaPosition() const { return mergeArea->transform->GetPosition(); }
    bool OnTheMergeArea(glm::vec3 p) const {
        const glm::vec3 kept = MergeAreaFootprint::Keep(stat, p);
        return kept.x == p.x && kept.z == p.z;
    }
};

TEST_F(MergeAreaFlight, FreeWorkersGoAlongStayingPutOnItWhileWorkersAtWorkStay) {
    CharacterComponent* free = FreeWorker(1, 1.5f, -2.5f);
    CharacterComponent* working = Worker(0, wood, 0);
    const glm::vec3 atWork = Position(working);

    Events().onStartAreaMovement.Invoke(second);
    Frames(32); // half way: the same eased share for the area and its workers
    const glm::vec3 midway = AreaPosition();
    EXPECT_GT(midway.x, 0.0f);
    EXPECT_LT(midway.x, 40.0f);
    EXPECT_NEAR(Position(free).x - midway.x, 1.5f, 1e-4f);
    EXPECT_NEAR(Position(free).z - midway.z, -0.5f, 1e-4f);

    Frames(40);
    EXPECT_EQ(AreaPosition(), home + glm::vec3(40.0f, 0.0f, 3.0f));
    EXPECT_NEAR(Position(free).x, 41.5f, 1e-4f);
    EXPECT_NEAR(Position(free).z, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Position(free).y, 0.0f);
    EXPECT_TRUE(OnTheMergeArea(Position(free)));
    EXPECT_EQ(free->currentState, CharacterState::Free);
    EXPECT_EQ(Position(working), atWork);
    EXPECT_EQ(working->currentWorkSpot, wood);

    // And back to the first area: home exactly.
    Events().onStartAreaMovement.Invoke(first);
    Frames(72);
    EXPECT_EQ(AreaPosition(), home);
    EXPECT_NEAR(Position(free).x, 1.5f, 1e-4f);
}

TEST_F(MergeAreaFlight, WorkersOnTheirWayToTheMergeAreaLandOnItWhereverItWent) {
    // One falling from the sky, one flying home after a drop over nothing.
    Events().onAddCharacterButtonPushed.Invoke();
    CharacterComponent* falling = stat.characterComponents.back();
    CharacterComponent* returning = FreeWorker(0, -2.0f, -2.0f);
    Press(ScreenOf(returning));
    MoveTo(Screen({0.0f, 0.0f, 3.0f})); // over bare ground
    Release(Screen({0.0f, 0.0f, 3.0f}));
    ASSERT_EQ(returning->currentState, CharacterState::Free) << "flying home";

    Events().onStartAreaMovement.Invoke(second);
    Frames(72);
    for (CharacterComponent* ch : {falling, returning}) {
        EXPECT_EQ(ch->currentState, CharacterState::Free);
        EXPECT_TRUE(OnTheMergeArea(Position(ch))) << Position(ch).x << " " << Position(ch).z;
        EXPECT_FLOAT_EQ(Position(ch).y, 0.0f);
    }
    EXPECT_NEAR(Position(returning).x, 38.0f, 1e-3f);
    EXPECT_NEAR(Position(returning).z, 1.0f, 1e-3f);
}

TEST_F(MergeAreaFlight, WithoutAreaPosesTheMergeAreaStaysHome) {
    stat.currentLevel->initArea = nullptr; // a level that names no first area
    FreeWorker(0, 0.0f, -2.0f);
    Events().onStartAreaMovement.Invoke(second);
    Frames(72);
    EXPECT_EQ(AreaPosition(), home);
}

} // namespace
