#include "CharacterFixture.h"

namespace {

using SkyDrop = CharacterFixture;

TEST_F(SkyDrop, ANewWorkerFallsFromTwentyUpForTwoThirdsOfASecondAndIsFreeOnlyOnLanding) {
    Events().onAddCharacterButtonPushed.Invoke();
    ASSERT_EQ(stat.characterComponents.size(), 1u);
    CharacterComponent* ch = stat.characterComponents[0];
    EXPECT_EQ(ch->characterType, &kinds[0]);
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_EQ(ch->owner->transform->parent, mergeArea->transform);
    EXPECT_EQ(ch->owner->gameObject->layer, characterLayer);
    EXPECT_EQ(ch->graphic->layer, characterLayer);
    const glm::vec3 start = Position(ch);
    EXPECT_FLOAT_EQ(start.y, 20.0f);
    EXPECT_GE(start.x, -3.0f);
    EXPECT_LE(start.x, 3.0f);
    EXPECT_GE(start.z, -3.0f);
    EXPECT_LE(start.z, -1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"spawned W0#0", "changed"}));
    log.clear();

    // Falling, it can be neither picked up nor counted for a merge.
    Frames(10);
    Events().onAddCharacterButtonPushed.Invoke();
    Frames(28);
    EXPECT_FALSE(stat.CheckIsMergeAble());
    Press(ScreenOf(ch));
    ASSERT_EQ(touchedEntity, ch->owner);
    EXPECT_FALSE(stat.isTouchingCharacter);
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    Release(ScreenOf(ch));

    // 20 / 30 s at a constant speed, straight down: 43 frames of 1/64 s still fall.
    Frames(3);
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_NEAR(Position(ch).y, 20.0f * (1.0f - 42.0f * dt * 1.5f), 1e-4f);
    EXPECT_FLOAT_EQ(Position(ch).x, start.x);
    Frame();
    EXPECT_EQ(ch->currentState, CharacterState::Free);
    EXPECT_EQ(Position(ch), glm::vec3(start.x, 0.0f, start.z));
    EXPECT_EQ(log, (std::vector<std::string>{"spawned W0#1", "changed", "changed", "grounded W0#0"}));
    Frames(10); // the second one lands too
    EXPECT_TRUE(stat.CheckIsMergeAble());
}

TEST_F(SkyDrop, AWorkerSpawnedWhileTheBoostGlowsStartsWithItsGlowOff) {
    Events().onAddCharacterButtonPushed.Invoke();
    Press(Screen({0, 0, 8})); // a tap on the ground boosts
    ASSERT_TRUE(control->isBoosting);
    ASSERT_TRUE(stat.characterComponents[0]->boostEffect->ActiveSelf());
    Events().onAddCharacterButtonPushed.Invoke();
    EXPECT_FALSE(stat.characterComponents[1]->boostEffect->ActiveSelf());
}

TEST_F(SkyDrop, NoTemplatesOrATemplateWithoutAWorkerAddNothing) {
    resources.characterPrefabs.clear();
    Events().onAddCharacterButtonPushed.Invoke();
    EXPECT_TRUE(stat.characterComponents.empty());

    resources.characterPrefabs.push_back(mergeEffectPrefab);
    Events().onAddCharacterButtonPushed.Invoke();
    EXPECT_TRUE(stat.characterComponents.empty());
    EXPECT_TRUE(log.empty()); // not announced, no tween, no save
}

TEST_F(SkyDrop, TheWorkerListKeepsSpawnOrderThroughRemovals) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = FreeWorker(1, 0, -2);
    CharacterComponent* c = FreeWorker(2, 2, -2);
    Events().onRemovedEntity.Invoke(b->owner);
    Events().onRemovedEntity.Invoke(mergeArea); // not a worker: ignored
    EXPECT_EQ(stat.characterComponents, (std::vector<CharacterComponent*>{a, c}));
    Events().onSpawnedEntity.Invoke(b->owner);
    EXPECT_EQ(stat.characterComponents, (std::vector<CharacterComponent*>{a, c, b}));
}

// Inside the border: 0.6 off each side of the 6 wide area, 40% of the half depth of the 2 deep one.
TEST_F(SkyDrop, RandomPointsLieInTheColliderFootprintLessItsBorderAroundTheEntityAtHeightZero) {
    mergeArea->transform->SetPosition({1.0f, 3.0f, -2.0f});
    auto* box = static_cast<platform::BoxCollider*>(stat.mergeAreaCollider);
    box->center = {5.0f, 0.0f, 0.0f}; // the footprint's size counts, not its centre
    EXPECT_EQ(stat.GetMiddlePositionOnMergeSpot(), glm::vec3(1.0f, 0.0f, -2.0f));
    glm::vec3 low(1e9f), high(-1e9f);
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 p = stat.GetRandomPositionOnMergeSpot();
        EXPECT_EQ(p.y, 0.0f);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    EXPECT_GE(low.x, -1.4f);
    EXPECT_LE(high.x, 3.4f);
    EXPECT_GE(low.z, -2.6f);
    EXPECT_LE(high.z, -1.4f);
    EXPECT_LT(low.x, -1.0f); // spread over the footprint, not stuck at its middle
    EXPECT_GT(high.x, 3.0f);
    EXPECT_LT(low.z, -2.4f);
    EXPECT_GT(high.z, -1.6f);

    box->size = {0.0f, 0.1f, 0.0f};
    EXPECT_EQ(stat.GetRandomPositionOnMergeSpot(), glm::vec3(1.0f, 0.0f, -2.0f));
}

} // namespace
