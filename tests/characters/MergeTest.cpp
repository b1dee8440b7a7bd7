/*
 * Checks how two workers of one kind become one worker of the next level, by a drop on the
 * partner, a drop on a full work spot, or the merge button. A drop on the partner itself merges at
 * once, while the other two ways first fly one worker to the other, with both in the Effect state.
 * The log shows the order of events: the new worker is spawned before the old two are removed. The
 * worker that was the target gives the new one its place, on the merge area or in its slot.
 */
#include "CharacterFixture.h"

namespace {

using Merge = CharacterFixture;

// Compares pointers without reading through them, so it can also be asked about a worker that has
// left the list.
bool IsListed(const GameStat& stat, const CharacterComponent* ch) {
    return std::find(stat.characterComponents.begin(), stat.characterComponents.end(), ch) !=
           stat.characterComponents.end();
}

TEST_F(Merge, ADropOnAFreeWorkerOfTheKindMakesTheNextLevelInItsPlaceAtOnce) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = FreeWorker(0, 2, -2.5f);
    // Only the target is turned, so the rotation check below can tell that the new worker takes
    // b's rotation and not the one a had.
    b->owner->transform->SetRotation(platform::Euler(0, 90, 0));
    Drag(a, ScreenOf(b));
    EXPECT_EQ(log, (std::vector<std::string>{"spawned W1#2", "spawned effect", "removed W0#0", "removed W0#1",
                                             "changed", "merged"}));
    ASSERT_EQ(stat.characterComponents.size(), 1u);
    CharacterComponent* merged = stat.characterComponents[0];
    EXPECT_EQ(merged->characterType, &kinds[1]);
    EXPECT_EQ(merged->currentState, CharacterState::Free);
    EXPECT_EQ(merged->owner->transform->parent, mergeArea->transform);
    EXPECT_NEAR(glm::distance(Position(merged), glm::vec3(2, 0, -2.5f)), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same turn, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(merged->owner->transform->GetRotation(), platform::Euler(0, 90, 0))), 1.0f,
                1e-5f);
    EXPECT_FALSE(a->owner->gameObject->ActiveSelf()); // back in the pool
    EXPECT_FALSE(b->owner->gameObject->ActiveSelf());
    EXPECT_FALSE(stat.isTouchingCharacter);
}

TEST_F(Merge, ADropOnAWorkerOfTheKindReplacesItInItsSlotAtOnce) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* worker = Worker(0, wood, 1);
    Drag(a, ScreenOf(worker));
    // In a slot the handover is announced before the new worker is spawned, and no "merged"
    // follows as it does on the merge area. The entry ends with the slot index, so 1/1 is slot 1
    // of wood.
    EXPECT_EQ(log, (std::vector<std::string>{"alternate W1 for W0#1 1/1", "spawned W1#2", "spawned effect",
                                             "removed W0#0", "removed W0#1", "changed"}));
    ASSERT_EQ(stat.characterComponents.size(), 1u);
    CharacterComponent* merged = stat.characterComponents[0];
    EXPECT_EQ(merged->currentState, CharacterState::Work);
    EXPECT_EQ(merged->currentWorkSpot, wood);
    EXPECT_EQ(wood->characterWorkingSpots[1].character, merged);
    // The replaced worker must let go of the spot, or it would still name wood while the slot
    // already names its successor.
    EXPECT_EQ(worker->currentWorkSpot, nullptr);
    EXPECT_EQ(Position(merged), wood->characterWorkingSpots[1].spotTransform->GetPosition());
}

TEST_F(Merge, ADropOnAFullSpotFliesToTheWorkerOfTheKindAndMergesIntoItsSlot) {
    // A worker of another kind sits in slot 0, so the drop has to look past it to find the partner
    // in slot 1.
    Worker(1, wood, 0);
    CharacterComponent* worker = Worker(0, wood, 1);
    CharacterComponent* ch = FreeWorker(0, -2, -2);
    Drag(ch, ScreenOfSpot(wood));
    EXPECT_EQ(ch->currentState, CharacterState::Effect);
    EXPECT_EQ(worker->currentState, CharacterState::Effect); // it keeps working meanwhile
    // The drag has already run the first step, at time 0, so ch is still where the release left it
    // and this is the true start of the flight.
    const glm::vec3 start = Position(ch);
    const glm::vec3 target = Position(worker);
    Frames(12); // 13 steps: 12/64 s of 0.4 s on the straight test curve
    EXPECT_NEAR(glm::distance(Position(ch), start + (target - start) * (12.0f / 64.0f / 0.4f)), 0.0f, 1e-4f);
    // Step 26 stands at 25/64 s = 0.391 s, just short of 0.4 s, so nothing is announced yet. Step
    // 27, at 26/64 s = 0.406 s, ends the flight and merges.
    Frames(13);
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"alternate W1 for W0#1 1/1", "spawned W1#3", "spawned effect",
                                             "removed W0#2", "removed W0#1", "changed"}));
    EXPECT_EQ(wood->characterWorkingSpots[1].character->characterType, &kinds[1]);
    EXPECT_EQ(wood->characterWorkingSpots[1].character->currentState, CharacterState::Work);
}

TEST_F(Merge, TheButtonFliesTheOlderOfTheTwoOldestToTheYoungerOne) {
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = FreeWorker(0, 0, -2.5f);
    CharacterComponent* c = FreeWorker(0, 2, -2);
    Events().onMergeCharacterButtonPushed.Invoke();
    EXPECT_EQ(a->currentState, CharacterState::Effect);
    EXPECT_EQ(b->currentState, CharacterState::Effect);
    EXPECT_EQ(c->currentState, CharacterState::Free);
    EXPECT_FALSE(stat.CheckIsMergeAble());          // C alone is left
    Events().onMergeCharacterButtonPushed.Invoke(); // a second press finds no pair
    // The button runs no frame of its own, unlike the drag, so 13 steps take 13 frames here. By
    // then a has covered 0.1875 / 0.4 = 0.469 of the way and stands near x = -1.06.
    Frames(13);
    EXPECT_NEAR(
        glm::distance(Position(a), glm::vec3(-2, 0, -2) + glm::vec3(2, 0, -0.5f) * (12.0f / 64.0f / 0.4f)),
        0.0f, 1e-4f);
    Frames(13);
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawned W1#3", "spawned effect", "removed W0#0", "removed W0#1",
                                             "changed", "merged"}));
    ASSERT_EQ(stat.characterComponents.size(), 2u);
    // Both old workers have left the list and the new one was appended, so c, the youngest before,
    // now comes first.
    EXPECT_EQ(stat.characterComponents[0], c);
    EXPECT_NEAR(glm::distance(Position(stat.characterComponents[1]), glm::vec3(0, 0, -2.5f)), 0.0f, 1e-5f);
    EXPECT_EQ(c->currentState, CharacterState::Free);
}

// The pair is the two oldest idle workers of the lowest level that has two of them. With levels 1,
// 0, 1 the single worker of level 0 makes no pair, so the choice moves up to workers 0 and 2.
TEST_F(Merge, TheButtonChoosesTheLowestKindWithAPairOfFreeWorkers) {
    enum Where { Free, Working, Held, Moving, FlyingHome, Top };
    struct Case {
        const char* name;
        std::vector<std::pair<int, Where>> workers; // level, where; in spawn order
        int first, second;                          // the pair chosen, -1 for none
    };
    const Case cases[] = {
        {"three of level 0", {{0, Free}, {0, Free}, {0, Free}}, 0, 1},
        {"levels 1 and 0, older 1", {{1, Free}, {1, Free}, {0, Free}, {0, Free}}, 2, 3},
        {"top level first", {{2, Free}, {2, Free}, {0, Free}, {0, Free}}, 2, 3},
        {"one of level 0 only", {{1, Free}, {0, Free}, {1, Free}}, 0, 2},
        {"busy ones do not count",
         {{0, Working}, {0, Held}, {0, Moving}, {0, FlyingHome}, {0, Free}, {0, Free}},
         4,
         5},
        {"only busy ones", {{0, Working}, {0, Held}, {0, Moving}, {0, Free}}, -1, -1},
        {"a top-level pair is never chosen", {{2, Free}, {2, Free}}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CharacterComponent*> made;
        for (auto [level, where] : c.workers) {
            CharacterComponent* ch = FreeWorker(level, 0, -2);
            if (where == Working) ch->currentState = CharacterState::Work;
            if (where == Held) ch->currentState = CharacterState::Hold;
            if (where == Moving) ch->currentState = CharacterState::Effect;
            // A worker flying back to its slot is in the Free state, so its currentWorkSpot alone
            // tells it from an idle one. In the busy case that is worker 3: if it counted, the
            // pair would be 3 and 4 instead of 4 and 5.
            if (where == Working || where == FlyingHome) ch->currentWorkSpot = wood; // free, on its way back
            made.push_back(ch);
        }
        // Asked before the press, because the press puts the pair in Effect, where it no longer
        // counts.
        EXPECT_EQ(stat.CheckIsMergeAble(), c.first >= 0);
        std::vector<CharacterState> before;
        for (CharacterComponent* ch : made)
            before.push_back(ch->currentState);
        Events().onMergeCharacterButtonPushed.Invoke();
        for (size_t i = 0; i < made.size(); ++i) {
            const bool chosen = static_cast<int>(i) == c.first || static_cast<int>(i) == c.second;
            EXPECT_EQ(made[i]->currentState, chosen ? CharacterState::Effect : before[i]) << "worker " << i;
        }
        if (c.first >= 0) {
            EXPECT_EQ(control->mergeableCharacters,
                      (std::vector<CharacterComponent*>{made[static_cast<size_t>(c.first)],
                                                        made[static_cast<size_t>(c.second)]}));
        }
        Settle();
        // A merge removes two workers and adds one, so three leave two; without a pair the number
        // stays the same.
        const size_t left = made.size() - (c.first >= 0 ? 1 : 0);
        EXPECT_EQ(stat.characterComponents.size(), left);
        // Each removal event takes the last worker off the list, which is what ends this loop. A
        // worker left over would take part in the next case's choice.
        while (!stat.characterComponents.empty())
            Events().onRemovedEntity.Invoke(stat.characterComponents.back()->owner);
    }
}

// That the template holds no worker must come out before anything is spawned or removed, or the
// two old workers would be lost with nothing in their place.
TEST_F(Merge, ANextLevelTemplateWithoutAWorkerMergesNothing) {
    kinds[0].nextPrefab = mergeEffectPrefab;
    CharacterComponent* a = FreeWorker(0, -2, -2);
    CharacterComponent* b = FreeWorker(0, 2, -2);
    Drag(a, ScreenOf(b));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(IsListed(stat, a) && IsListed(stat, b));
    EXPECT_TRUE(a->owner->gameObject->ActiveSelf() && b->owner->gameObject->ActiveSelf());
}

} // namespace
