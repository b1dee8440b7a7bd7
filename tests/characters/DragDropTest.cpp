#include "CharacterFixture.h"
#include "platform/render/MeshRenderer.h"

namespace {

using DragDrop = CharacterFixture;

const glm::vec3 emptyGround{0.0f, 0.0f, 4.0f};

TEST_F(DragDrop, AWorkerFollowsTheFingerOnTheEffectLayerAndFliesBackWhenLetGoOverNothing) {
    CharacterComponent* ch = FreeWorker(0, -1, -2);
    ch->owner->transform->SetRotation(platform::Euler(0, 30, 0));
    const glm::vec3 home = Position(ch);
    Press(ScreenOf(ch));
    ASSERT_EQ(touchedEntity, ch->owner);
    EXPECT_TRUE(stat.isTouchingCharacter);
    EXPECT_EQ(ch->currentState, CharacterState::Hold);
    EXPECT_EQ(ch->owner->transform->parent, nullptr);
    EXPECT_EQ(ch->owner->gameObject->layer, effectLayer);
    EXPECT_EQ(ch->graphic->layer, effectLayer);
    EXPECT_EQ(ch->initPos, home);

    // Each frame it closes easeOut(3 dt) of the gap to the point `fieldOfView` deep under the finger.
    const glm::vec3 held = Position(ch);
    const glm::vec2 finger = Screen(emptyGround);
    MoveTo(finger);
    const glm::vec3 target = stat.mainCamera->ScreenToWorldPoint({finger.x, finger.y, 40.0f});
    glm::vec3 expected = held + (target - held) * (3.0f * dt);
    EXPECT_NEAR(glm::distance(Position(ch), expected), 0.0f, 1e-4f);
    const glm::vec3 away = Position(ch);

    Release(finger);
    EXPECT_FALSE(stat.isTouchingCharacter);
    EXPECT_EQ(ch->owner->gameObject->layer, characterLayer);
    EXPECT_EQ(ch->graphic->layer, characterLayer);
    EXPECT_EQ(ch->currentState, CharacterState::Free); // free already on the way back
    EXPECT_EQ(ch->owner->transform->parent, mergeArea->transform);
    Frames(15); // 16 steps of 32: halfway on the straight test curve
    EXPECT_NEAR(glm::distance(Position(ch), away + (home - away) * (15.0f / 32.0f)), 0.0f, 1e-4f);
    Frames(17);
    EXPECT_NEAR(glm::distance(Position(ch), home), 0.0f, 1e-5f);
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"changed"});
    EXPECT_EQ(ch->currentState, CharacterState::Free);
    EXPECT_NEAR(std::abs(glm::dot(ch->owner->transform->GetRotation(), platform::Euler(0, 30, 0))), 1.0f,
                1e-5f);
}

TEST_F(DragDrop, ALetGoOverTheMergeAreaStaysExactlyUnderTheFinger) {
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    Worker(1, wood, 0);
    const glm::vec2 finger = Screen({2.0f, 0.1f, -2.5f});
    Drag(ch, finger);
    platform::RaycastHit hit;
    ASSERT_TRUE(stat.mergeAreaCollider->Raycast(stat.mainCamera->ScreenPointToRay({finger.x, finger.y, 0}),
                                                hit, 100));
    EXPECT_EQ(Position(ch), hit.point);
    EXPECT_EQ(ch->currentState, CharacterState::Free);
    EXPECT_EQ(ch->owner->transform->parent, mergeArea->transform);
    EXPECT_EQ(log, std::vector<std::string>{"changed"});

    // A worker taken off a work spot and put on the merge area belongs to no spot any more.
    CharacterComponent* worker = stat.characterComponents[1];
    Drag(worker, finger + glm::vec2(-60, 0));
    EXPECT_EQ(worker->currentState, CharacterState::Free);
    EXPECT_EQ(worker->currentWorkSpot, nullptr);
    EXPECT_EQ(wood->characterWorkingSpots[0].character, nullptr);
}

TEST_F(DragDrop, ARejectedWorkerFliesBackInAScriptedMove) {
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    CharacterComponent* other = FreeWorker(1, 2, -2);
    const glm::vec3 home = Position(ch);
    Drag(ch, ScreenOf(other));
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    Press(ScreenOf(ch)); // cannot be picked up on the way
    EXPECT_FALSE(stat.isTouchingCharacter);
    Release(ScreenOf(ch));
    Frames(30); // 33 steps of 1/64 s: at its pick-up pose, the clock at the half second
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_NEAR(glm::distance(Position(ch), home), 0.0f, 1e-5f);
    Frame();
    EXPECT_EQ(ch->currentState, CharacterState::Free);
    EXPECT_EQ(stat.characterComponents.size(), 2u);
}

TEST_F(DragDrop, ALetGoOverAWorkerOfAnotherKindIsALetGoOverItsWorkSpot) {
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    CharacterComponent* worker = Worker(1, wood, 1);
    Drag(ch, ScreenOf(worker));
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_EQ(wood->characterWorkingSpots[0].character, ch);
    Settle();
    EXPECT_EQ(ch->currentState, CharacterState::Work);
    EXPECT_EQ(ch->currentWorkSpot, wood);
    EXPECT_EQ(worker->currentState, CharacterState::Work);
    EXPECT_EQ(wood->characterWorkingSpots[1].character, worker);

    // The spot is full now: a third worker of yet another kind is sent back.
    CharacterComponent* third = FreeWorker(2, 2, -2);
    const glm::vec3 home = Position(third);
    Drag(third, ScreenOf(worker));
    EXPECT_EQ(third->currentState, CharacterState::Effect);
    Settle();
    EXPECT_EQ(third->currentState, CharacterState::Free);
    EXPECT_NEAR(glm::distance(Position(third), home), 0.0f, 1e-5f);
}

TEST_F(DragDrop, AWorkerLetGoOverNothingOrRejectedGoesBackToAFreeSlotOfItsSpot) {
    for (bool rejected : {false, true}) {
        SCOPED_TRACE(rejected ? "rejected" : "over nothing");
        CharacterComponent* ch = Worker(0, wood, 1);
        CharacterComponent* other = FreeWorker(1, 2, -2);
        Press(ScreenOf(ch));
        EXPECT_EQ(log, std::vector<std::string>{"finish " + Name(ch->owner) + " 1/1"});
        EXPECT_EQ(ch->currentWorkSpot, wood); // kept while held, to go back
        EXPECT_EQ(wood->characterWorkingSpots[1].character, nullptr);
        log.clear();
        const glm::vec2 finger = rejected ? ScreenOf(other) : Screen(emptyGround);
        MoveTo(finger);
        Release(finger);
        // The first free slot, not necessarily the one it left; taken at once.
        EXPECT_EQ(wood->characterWorkingSpots[0].character, ch);
        EXPECT_EQ(ch->currentState, rejected ? CharacterState::Effect : CharacterState::Free);
        Frames(25);
        EXPECT_NE(ch->currentState, CharacterState::Work);
        Frame();
        EXPECT_EQ(ch->currentState, CharacterState::Work);
        const platform::Transform* slot = wood->characterWorkingSpots[0].spotTransform;
        EXPECT_EQ(Position(ch), slot->GetPosition());
        EXPECT_EQ(ch->owner->transform->GetRotation(), slot->GetRotation());
        EXPECT_EQ(log, (std::vector<std::string>{"start " + Name(ch->owner) + " 1/0", "changed"}));

        // Clear the spot for the next round.
        Events().onFinishWorking.Invoke(ch, wood, &wood->characterWorkingSpots[0]);
        Events().onRemovedEntity.Invoke(ch->owner);
        Events().onRemovedEntity.Invoke(other->owner);
        log.clear();
    }
}

TEST_F(DragDrop, ATapShowsEveryGlowUntilOneSecondAfterTheLastTap) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = Worker(1, wood, 0);
    const glm::vec2 ground = Screen(emptyGround);
    Press(ground);
    EXPECT_TRUE(a->boostEffect->ActiveSelf());
    EXPECT_TRUE(b->boostEffect->ActiveSelf());
    Release(ground);
    Frames(30);
    Press(ground); // the second tap starts the second over
    Release(ground);
    Frames(61);
    EXPECT_TRUE(a->boostEffect->ActiveSelf());
    Frame(); // 64 frames of 1/64 s after the last tap
    EXPECT_FALSE(a->boostEffect->ActiveSelf());
    EXPECT_FALSE(b->boostEffect->ActiveSelf());
    EXPECT_FALSE(control->isBoosting);
}

// A worker let go over nothing is free while it flies back, so it can be caught again; the flight
// then has no say any more.
TEST_F(DragDrop, CatchingAWorkerOnItsWayBackEndsTheFlight) {
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    Drag(ch, Screen(emptyGround));
    Frames(10);
    Press(ScreenOf(ch));
    ASSERT_TRUE(stat.isTouchingCharacter);
    glm::vec3 expected = Position(ch);
    const glm::vec2 finger = Screen({-6.0f, 0.0f, -4.0f});
    MoveTo(finger);
    Frames(40); // longer than the flight's half second
    EXPECT_EQ(ch->currentState, CharacterState::Hold);
    EXPECT_EQ(ch->owner->transform->parent, nullptr);
    EXPECT_TRUE(log.empty());
    // Only the finger moves it: towards the point under the finger.
    const glm::vec3 target = stat.mainCamera->ScreenToWorldPoint({finger.x, finger.y, 40.0f});
    for (int i = 0; i < 41; ++i)
        expected += (target - expected) * (3.0f * dt);
    EXPECT_LT(glm::distance(Position(ch), expected), 1e-3f);

    // The same for a worker flying back to its work spot.
    Release(finger);
    Frames(40);
    CharacterComponent* worker = Worker(0, wood, 0);
    Drag(worker, Screen(emptyGround));
    ASSERT_EQ(wood->characterWorkingSpots[0].character, worker);
    Frames(5);
    Press(ScreenOf(worker));
    ASSERT_TRUE(stat.isTouchingCharacter);
    Frames(40);
    EXPECT_EQ(worker->currentState, CharacterState::Hold);
    EXPECT_EQ(wood->characterWorkingSpots[0].character, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start " + Name(worker->owner) + " 1/0"), 0);
}

// The slot it left may be gone when it comes back: then it joins the free workers on the merge area.
TEST_F(DragDrop, AWorkerWhoseSpotHasNoFreeSlotGoesToTheMergeArea) {
    seatWorkers = false; // nobody frees the slot at the pick-up
    CharacterComponent* ch = Worker(0, wood, 0);
    wood->characterWorkingSpots[0].character = ch;
    ch->currentWorkSpot = wood;
    Worker(1, wood, 1);
    wood->characterWorkingSpots[1].character = stat.characterComponents[1];
    Drag(ch, Screen(emptyGround));
    EXPECT_EQ(ch->currentWorkSpot, nullptr);
    EXPECT_EQ(ch->owner->transform->parent, mergeArea->transform);
    Settle();
    EXPECT_EQ(ch->currentState, CharacterState::Free);
    const glm::vec3 p = Position(ch);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_TRUE(p.x >= -3.0f && p.x <= 3.0f && p.z >= -3.0f && p.z <= -1.0f) << p.x << "," << p.z;
}

// What a held worker would be dropped on lights up (the drop's own ray and decision); nothing that
// would refuse it does, and nothing stays lit once it is let go. Its shadow follows it meanwhile.
TEST_F(DragDrop, AHeldWorkerLightsUpWhatWouldTakeItUntilItIsLetGo) {
    CharacterComponent* held = FreeWorker(0, -2, -2);
    CharacterComponent* partner = FreeWorker(0, 2, -2);
    CharacterComponent* otherKind = FreeWorker(1, 0, -2);
    for (CharacterComponent* ch : {held, partner, otherKind})
        ch->graphic->AddBehaviour<platform::MeshRenderer>();
    wood->owner->gameObject->AddBehaviour<platform::MeshRenderer>();
    const auto lit = [](const CharacterComponent* ch) {
        return ch->graphic->GetBehaviour<platform::MeshRenderer>()->highlight;
    };
    const platform::MeshRenderer* woodLook = wood->owner->gameObject->GetBehaviour<platform::MeshRenderer>();

    Press(ScreenOf(held));
    EXPECT_EQ(held->graphic->GetBehaviour<platform::MeshRenderer>()->shadowAnchor, held->owner->transform);
    const struct {
        const char* over;
        glm::vec2 finger;
        platform::SceneObject* target;
    } steps[] = {
        {"the same kind: the partner", ScreenOf(partner), partner->owner->gameObject},
        {"another kind on the merge area: refused", ScreenOf(otherKind), nullptr},
        {"a spot with a free slot", ScreenOfSpot(wood), wood->owner->gameObject},
        {"a locked spot: refused", ScreenOfSpot(rock), nullptr},
        {"the merge area", Screen({1.0f, 0.0f, -2.5f}), mergeArea->gameObject},
        {"nothing", Screen(emptyGround), nullptr},
    };
    rockLock->isLock = true;
    for (const auto& step : steps) {
        MoveTo(step.finger);
        Frame();
        EXPECT_EQ(control->dropTarget, step.target) << step.over;
        EXPECT_EQ(lit(partner) > 0.0f, step.target == partner->owner->gameObject) << step.over;
        EXPECT_EQ(woodLook->highlight > 0.0f, step.target == wood->owner->gameObject) << step.over;
        EXPECT_EQ(lit(otherKind), 0.0f) << step.over;
    }
    MoveTo(ScreenOf(partner));
    Frame();
    ASSERT_GT(lit(partner), 0.0f);
    Release(ScreenOf(partner));
    EXPECT_EQ(control->dropTarget, nullptr);
    EXPECT_EQ(lit(partner), 0.0f);
    EXPECT_EQ(held->graphic->GetBehaviour<platform::MeshRenderer>()->shadowAnchor, nullptr);
}

// Free workers never hang over the merge area's edge (6 x 2 around z = -2: 0.6 in from the sides,
// 0.4 from front and back).
TEST_F(DragDrop, ALetGoOverTheMergeAreasBorderStepsInside) {
    CharacterComponent* ch = FreeWorker(0, 0, -2);
    Drag(ch, Screen({2.95f, 0.0f, -2.95f}));
    const glm::vec3 p = Position(ch);
    EXPECT_NEAR(p.x, 2.4f, 1e-4f);
    EXPECT_NEAR(p.z, -2.6f, 1e-4f);
    EXPECT_EQ(ch->currentState, CharacterState::Free);
}

// Caught in the air on its way home and let go over nothing again, a worker still goes home: it
// does not stay standing where the finger caught it.
TEST_F(DragDrop, AWorkerCaughtOnItsWayHomeStillGoesHome) {
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    const glm::vec3 home = Position(ch);
    Drag(ch, Screen(emptyGround));
    Frames(10);
    Press(ScreenOf(ch));
    ASSERT_TRUE(stat.isTouchingCharacter);
    EXPECT_EQ(ch->initPos, home);
    Release(Screen(emptyGround));
    Settle();
    EXPECT_LT(glm::distance(Position(ch), home), 1e-4f);
    EXPECT_EQ(ch->currentState, CharacterState::Free);
}

} // namespace
