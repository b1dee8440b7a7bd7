// Merges that meet a worker on its flight home: replays of the touches and button presses that used
// to duplicate workers or leave one floating.
#include "CharacterFixture.h"

#include <algorithm>

namespace {

using MergeRace = CharacterFixture;

const glm::vec3 emptyGround{0.0f, 0.0f, 4.0f};

bool IsListed(const GameStat& stat, const CharacterComponent* ch) {
    return std::find(stat.characterComponents.begin(), stat.characterComponents.end(), ch) !=
           stat.characterComponents.end();
}

std::vector<int> Levels(const CharacterFixture& f) {
    std::vector<int> levels;
    for (const CharacterComponent* ch : f.stat.characterComponents)
        levels.push_back(f.Level(ch));
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Every worker a slot names is a live one.
void ExpectSlotsHoldLiveWorkers(const CharacterFixture& f) {
    for (const WorkSpotComponent* ws : {f.wood, f.rock})
        for (const CharacterWorkingSpot& slot : ws->characterWorkingSpots)
            if (slot.character) {
                EXPECT_TRUE(IsListed(f.stat, slot.character)) << "spot " << ws->ID;
                EXPECT_EQ(slot.character->currentWorkSpot, ws);
            }
}

// A merge button pressed during a worker's flight home, then mashed for two seconds: one pair
// merges, whichever of the two was flying, and the new worker stands on the ground where the
// younger one was going.
TEST_F(MergeRace, TheButtonMergesAWorkerFlyingHomeOnce) {
    const struct {
        const char* name;
        size_t flying;  // 0: the older one, which moves; 1: the younger one, whose place is taken
        int firstPress; // frames after the drop
    } cases[] = {
        {"the mover flies home, and lands during the merge move", 0, 20},
        {"the partner flies home, and the merge move ends first", 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterComponent* made[] = {FreeWorker(0, -2, -2), FreeWorker(0, 0, -2.5f), FreeWorker(0, 2, -2)};
        const glm::vec3 partnerHome = Position(made[1]);
        Drag(made[c.flying], Screen(emptyGround));
        ASSERT_EQ(made[c.flying]->currentState, CharacterState::Free); // on its way home
        Frames(c.firstPress);
        for (int press = 0; press < 32; ++press) {
            Events().onMergeCharacterButtonPushed.Invoke();
            Frames(4);
        }
        EXPECT_EQ(Levels(*this), (std::vector<int>{0, 1}));
        EXPECT_EQ(std::count(log.begin(), log.end(), "merged"), 1);
        ASSERT_EQ(stat.characterComponents.size(), 2u);
        EXPECT_EQ(stat.characterComponents[0], made[2]);
        CharacterComponent* merged = stat.characterComponents[1];
        EXPECT_EQ(merged->currentState, CharacterState::Free);
        EXPECT_NEAR(glm::distance(Position(merged), partnerHome), 0.0f, 1e-5f);
        EXPECT_FALSE(stat.CheckIsMergeAble());
        while (!stat.characterComponents.empty())
            Events().onRemovedEntity.Invoke(stat.characterComponents.back()->owner);
        log.clear();
    }
}

// A worker dropped on one that is flying home (to the merge area, or back to its slot): the flight
// ends first, so the new worker stands where the flight was going, in its slot if it had one, and
// nothing is left acting on the removed worker.
TEST_F(MergeRace, ADropOnAWorkerFlyingHomeMergesWhereTheFlightWasGoing) {
    enum Home { MergeArea, Slot, SlotOfAFullSpot };
    const struct {
        const char* name;
        Home home;
        int flightFrames; // steps of the flight home
    } cases[] = {
        {"on a worker flying home on the merge area", MergeArea, 32},
        {"on a worker flying back to its slot", Slot, 26},
        {"on the full spot of a worker flying back to its slot", SlotOfAFullSpot, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterWorkingSpot& slot = wood->characterWorkingSpots[0];
        if (c.home == SlotOfAFullSpot) Worker(1, wood, 1);
        CharacterComponent* flying = c.home == MergeArea ? FreeWorker(0, -2, -2) : Worker(0, wood, 0);
        const glm::vec3 home = c.home == MergeArea ? Position(flying) : slot.spotTransform->GetPosition();
        CharacterComponent* held = FreeWorker(0, 2, -2);
        Drag(flying, Screen(emptyGround));
        ASSERT_EQ(flying->currentState, CharacterState::Free);
        // Late in the flight, when the flying worker's top is above the ground again.
        Frames(c.flightFrames - 9);
        Press(ScreenOf(held));
        const glm::vec2 target = c.home == SlotOfAFullSpot ? ScreenOfSpot(wood) : ScreenOf(flying);
        MoveTo(target);
        ASSERT_GT(glm::distance(Position(flying), home), 0.05f) << "the flight has ended already";
        log.clear();
        Release(target);
        if (c.home == SlotOfAFullSpot) {
            // The held one flies to its partner first; the partner, seated now, may not be picked
            // up meanwhile.
            Frames(10);
            EXPECT_EQ(flying->currentState, CharacterState::Effect);
            Settle();
        }
        ASSERT_FALSE(IsListed(stat, flying)) << "no merge";
        Settle();

        ASSERT_FALSE(stat.characterComponents.empty());
        CharacterComponent* merged = stat.characterComponents.back(); // announced last
        EXPECT_EQ(Level(merged), 1);
        if (c.home != MergeArea) {
            EXPECT_EQ(slot.character, merged);
        }
        const std::vector<int> levels =
            c.home == SlotOfAFullSpot ? std::vector<int>{1, 1} : std::vector<int>{1};
        EXPECT_EQ(Levels(*this), levels);
        EXPECT_NEAR(glm::distance(Position(merged), home), 0.0f, 1e-5f);
        EXPECT_EQ(merged->currentState, c.home == MergeArea ? CharacterState::Free : CharacterState::Work);
        EXPECT_EQ(merged->currentWorkSpot, c.home == MergeArea ? nullptr : wood);
        ExpectSlotsHoldLiveWorkers(*this);
        // The removed worker starts nothing once it is gone.
        const std::string gone = "removed " + Name(flying->owner);
        const auto removal = std::find(log.begin(), log.end(), gone);
        ASSERT_NE(removal, log.end());
        EXPECT_EQ(std::find(removal, log.end(), "start " + Name(flying->owner) + " 1/0"), log.end());

        for (CharacterWorkingSpot& s : wood->characterWorkingSpots)
            if (s.character) Events().onFinishWorking.Invoke(s.character, wood, &s);
        while (!stat.characterComponents.empty())
            Events().onRemovedEntity.Invoke(stat.characterComponents.back()->owner);
        log.clear();
    }
}

} // namespace
