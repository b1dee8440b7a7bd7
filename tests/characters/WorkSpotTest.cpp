/*
 * Checks the queries that pick a slot or a partner at a work spot, and the flight that seats a
 * dropped worker. The drop enters the worker in the slot at once, so later drops find it taken,
 * while the worker stays in Effect until the flight's time is up. After that it is in the Work
 * state and its start is announced.
 */
#include "CharacterFixture.h"

namespace {

using WorkSpots = CharacterFixture;

TEST_F(WorkSpots, SlotQueriesScanTheSlotsInOrder) {
    CharacterComponent* a = Worker(0, rock, 0);
    rock->characterWorkingSpots[1].isLock = true;
    auto& slots = rock->characterWorkingSpots;
    // Slot 0 is taken and slot 1 is locked, so slot 2 is the first that qualifies.
    EXPECT_EQ(stat.GetFreeWorkSpot(nullptr, rock), &slots[2]);
    EXPECT_EQ(stat.GetExistWorkSpot(a, rock), &slots[0]);
    EXPECT_EQ(stat.GetExistWorkSpot(a, wood), nullptr);
    CharacterComponent* b = Worker(0, rock, 2);
    EXPECT_EQ(stat.GetFreeWorkSpot(nullptr, rock), nullptr); // the locked one stays out
    // The same-kind worker: the first not in a scripted move.
    a->currentState = CharacterState::Effect;
    // The worker asked about is not left out of the search: a is passed over for its Effect state,
    // so the answer for b is b itself.
    EXPECT_EQ(stat.GetSameTypeWorkingCharacter(b, rock), b);
    b->currentState = CharacterState::Effect;
    EXPECT_EQ(stat.GetSameTypeWorkingCharacter(a, rock), nullptr);
    EXPECT_EQ(stat.GetSameTypeWorkingCharacter(FreeWorker(1, 0, -2), rock), nullptr);
}

TEST_F(WorkSpots, ASpotIsFullWhenEverySlotHasAWorkerWhateverTheLocks) {
    struct Case {
        std::vector<int> slots; // 1 taken, 0 empty, -1 empty and locked
        bool full;
    };
    // A spot without slots counts as full, as no empty one is found. The pair 1, -1 is not full
    // although GetFreeWorkSpot offers no locked slot, so a spot can be neither full nor have a
    // free slot.
    const Case cases[] = {{{}, true}, {{1, 1, 1}, true}, {{1, -1}, false}, {{1, 1, 0}, false}};
    CharacterComponent* someone = FreeWorker(0, 0, -2);
    for (const Case& c : cases) {
        WorkSpotComponent ws;
        for (int s : c.slots)
            ws.characterWorkingSpots.push_back({nullptr, s == 1 ? someone : nullptr, s == -1});
        EXPECT_EQ(stat.IsCheckWorkSpotFull(&ws), c.full) << c.slots.size() << " slots";
    }
}

TEST_F(WorkSpots, ADroppedWorkerFliesEasedOntoTheSlotAndStartsWorkingThere) {
    resources.easeOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f); // there by half time
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    Drag(ch, ScreenOfSpot(wood));
    CharacterWorkingSpot& slot = wood->characterWorkingSpots[0];
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_EQ(slot.character, ch);
    const platform::Transform* spot = slot.spotTransform;
    Frames(13); // 14 steps: 13/64 s > 0.2 s
    // The share of time is 0.203 / 0.4 = 0.508, which the curve raises to 1.016. The worker must
    // rest on the slot and not shoot past it.
    EXPECT_NEAR(glm::distance(Position(ch), spot->GetPosition()), 0.0f, 1e-5f);
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    // Arriving early does not end the flight: at step 26 the clock shows 25/64 s = 0.391 s, still
    // short of 0.4 s.
    Frames(12);
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_TRUE(log.empty());
    Frame(); // 27 steps: the clock passed 0.4 s
    EXPECT_EQ(ch->currentState, CharacterState::Work);
    EXPECT_EQ(Position(ch), spot->GetPosition());
    EXPECT_EQ(ch->owner->transform->GetRotation(), spot->GetRotation());
    EXPECT_EQ(log, (std::vector<std::string>{"start W0#0 1/0", "changed"}));
    // More frames must add nothing to the log, or the worker would start its work twice.
    Settle();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(WorkSpots, ASlotIsTakenFromTheMomentAWorkerStartsFlyingToIt) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = FreeWorker(0, 0, -2);
    CharacterComponent* c = FreeWorker(0, 2, -2);
    Drag(a, ScreenOfSpot(wood));
    Drag(b, ScreenOfSpot(wood));
    EXPECT_EQ(wood->characterWorkingSpots[0].character, a);
    EXPECT_EQ(wood->characterWorkingSpots[1].character, b);
    // Full, and both of c's kind are still flying in: no partner, so c goes back.
    const glm::vec3 home = Position(c);
    Drag(c, ScreenOfSpot(wood));
    // Turned away by the full spot, c flies back in Effect, and it is Free again once the flight
    // has settled.
    EXPECT_EQ(c->currentState, CharacterState::Effect);
    Settle();
    EXPECT_EQ(a->currentState, CharacterState::Work);
    EXPECT_EQ(b->currentState, CharacterState::Work);
    EXPECT_EQ(c->currentState, CharacterState::Free);
    EXPECT_NEAR(glm::distance(Position(c), home), 0.0f, 1e-5f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start W0#0 1/0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start W0#1 1/1"), 1);
}

} // namespace
