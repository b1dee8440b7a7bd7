// Every row of the three drop strategies' decision tables, one scene each.
#include "CharacterFixture.h"

#include <functional>

namespace {

// What a row's setup hands back: the strategy to ask, the entity the worker is dropped on and the
// worker in hand. All three are plain pointers into the fixture's scene, so a Drop owns nothing.
struct Drop {
    CharacterPutableData* strategy;
    Entity* target;
    CharacterComponent* held;
};

struct Row {
    const char* name;
    // Called inside the test body, so each row builds its scene in the fixture of its own test.
    // Rows that need Held cast the reference down to DropTable, which holds because the test
    // passes *this.
    std::function<Drop(CharacterFixture&)> setup;
    bool handled;
    const char* raised; // the put event raised, "" for none
};

class DropTable : public CharacterFixture, public ::testing::WithParamInterface<Row> {
public:
    // Held: a worker of that level under the finger (held from the merge area).
    CharacterComponent* Held(int level) {
        CharacterComponent* ch = FreeWorker(level, 0, -2);
        // The state is set directly, without a press, so the strategies can be tested without
        // touch input.
        ch->currentState = CharacterState::Hold;
        return ch;
    }
};

TEST_P(DropTable, DecidesAsTheTableSays) {
    const Row& row = GetParam();
    // The scene is built before the listeners below are added, so whatever the setup raises stays
    // out of the record.
    Drop drop = row.setup(*this);
    std::vector<std::string> raised;
    Tamsel::GameEvent& e = Events();
    e.onCharacterPutMergeArea += [&](CharacterComponent* ch, glm::vec3 p) {
        // The height is written in whole hundredths: the hit's y of 0.1 becomes "y=10". That shows
        // the hit point itself reached the event.
        raised.push_back("mergeArea " + Name(ch->owner) +
                         " y=" + std::to_string(static_cast<int>(p.y * 100)));
    };
    e.onCharacterPutFreeOtherCharacter += [&](CharacterComponent* held, CharacterComponent* other) {
        raised.push_back("freeOther " + Name(held->owner) + " " + Name(other->owner));
    };
    e.onCharacterPutWorkingOtherCharacter +=
        [&](CharacterComponent* held, CharacterComponent* other, CharacterWorkingSpot* slot) {
            // A worker without a work spot has its slot named as one of wood's, so a null spot is
            // not passed on to SlotName.
            raised.push_back("workingOther " + Name(held->owner) + " " + Name(other->owner) + " " +
                             SlotName(other->currentWorkSpot ? other->currentWorkSpot : wood, slot));
        };
    e.onCharacterPutFullWorkingSpot +=
        [&](CharacterComponent* held, CharacterComponent* worker, CharacterWorkingSpot* slot) {
            raised.push_back("fullSpot " + Name(held->owner) + " " + Name(worker->owner) + " " +
                             SlotName(worker->currentWorkSpot, slot));
        };
    e.onCharacterPutFreeWorkSpot +=
        [&](CharacterComponent* held, WorkSpotComponent* ws, CharacterWorkingSpot* slot) {
            raised.push_back("freeSpot " + Name(held->owner) + " " + SlotName(ws, slot));
        };
    platform::RaycastHit hit;
    // The hit is filled in by hand instead of by a ray, so the result depends on the target the
    // row names, not on where things stand.
    hit.point = {1.0f, 0.1f, -2.0f};
    // The held worker's highlight asks the same question first; asking changes nothing.
    EXPECT_EQ(drop.strategy->Decide(drop.target, drop.held, hit, &stat).Handled(), row.handled);
    // Checked between the two calls, because the second one may raise an event and would hide one
    // raised by Decide.
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(drop.strategy->OnTouchCharacterEnded(drop.target, drop.held, hit, &stat, &Events()),
              row.handled);
    std::vector<std::string> expected;
    // A row with "" expects an empty list, so a refusal must also be silent. Comparing whole lists
    // also catches a second event or one of the wrong kind.
    if (*row.raised) expected.push_back(row.raised);
    EXPECT_EQ(raised, expected);
}

// Names in the rows: workers are named in creation order, "W<level>#<n>".
const Row rows[] = {
    {"MergeAreaTakesTheWorkerAtTheHitPoint",
     [](CharacterFixture& f) {
         return Drop{&f.mergeAreaPutable, f.mergeArea, static_cast<DropTable&>(f).Held(0)};
     },
     true, "mergeArea W0#0 y=10"},
    {"MergeAreaStrategyElsewhereRefuses",
     [](CharacterFixture& f) {
         return Drop{&f.mergeAreaPutable, f.wood->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},

    {"OnSomethingThatIsNoWorkerRefuses",
     [](CharacterFixture& f) {
         return Drop{&f.otherCharacterPutable, f.wood->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"OnAWorkerInAScriptedMoveRefuses",
     [](CharacterFixture& f) {
         CharacterComponent* other = f.FreeWorker(0, 2, -2);
         // Both workers are level 0, so a difference in kind cannot be the reason for the refusal.
         other->currentState = CharacterState::Effect;
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"OnAWorkerOfAnotherKindCountsAsOnItsWorkSpot",
     [](CharacterFixture& f) {
         // The other worker sits in slot 0 and is created first, so the held one is #1 and the
         // free slot is 1: "freeSpot W0#1 1/1".
         CharacterComponent* other = f.Worker(1, f.wood, 0);
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(0)};
     },
     true, "freeSpot W0#1 1/1"},
    {"OnATopLevelWorkerOfTheSameKindCountsAsOnItsWorkSpot",
     [](CharacterFixture& f) {
         // Equal kinds would normally merge, but level 2 is the top. The drop falls through to the
         // spot, where slot 1 is taken and slot 0 is free, hence "1/0".
         CharacterComponent* other = f.Worker(2, f.wood, 1);
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(2)};
     },
     true, "freeSpot W2#1 1/0"},
    {"AWorkerWithoutAKindCountsAsOnTheWorkSpot",
     [](CharacterFixture& f) {
         CharacterComponent* other = f.Worker(1, f.wood, 0);
         CharacterComponent* held = static_cast<DropTable&>(f).Held(0);
         // Cleared after creation; the expected name still starts with W0.
         held->characterType = nullptr;
         return Drop{&f.otherCharacterPutable, other->owner, held};
     },
     true, "freeSpot W0#1 1/1"},
    {"OnAFreeWorkerOfAnotherKindRefuses",
     [](CharacterFixture& f) {
         // Unlike the seated worker above, this one has no work spot to pass the drop on to.
         CharacterComponent* other = f.FreeWorker(1, 2, -2);
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"OnAWorkerOfAnotherKindAtASpotWithoutStrategyRefuses",
     [](CharacterFixture& f) {
         CharacterComponent* other = f.Worker(1, f.wood, 0);
         // Slot 1 is still free here, so the missing strategy alone turns the drop down.
         f.wood->owner->GetComponent<CharacterPutableComponent>()->characterPutableData = nullptr;
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"OnAWorkerOfTheSameKindMergesIntoItsSlot",
     [](CharacterFixture& f) {
         // Slot 0 is free, yet the merge wins over it: the event names slot 1, where the other
         // worker sits.
         CharacterComponent* other = f.Worker(0, f.wood, 1);
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(0)};
     },
     true, "workingOther W0#1 W0#0 1/1"},
    {"OnAFreeWorkerOfTheSameKindMerges",
     [](CharacterFixture& f) {
         CharacterComponent* other = f.FreeWorker(1, 2, -2);
         return Drop{&f.otherCharacterPutable, other->owner, static_cast<DropTable&>(f).Held(1)};
     },
     true, "freeOther W1#1 W1#0"},

    {"OnSomethingThatIsNoWorkSpotRefuses",
     [](CharacterFixture& f) {
         return Drop{&f.workSpotPutable, f.mergeArea, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"OnALockedWorkSpotRefuses",
     [](CharacterFixture& f) {
         f.rockLock->isLock = true;
         return Drop{&f.workSpotPutable, f.rock->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"TheFirstFreeUnlockedSlotTakesTheWorker",
     [](CharacterFixture& f) {
         f.Worker(1, f.rock, 0);
         // Slot 0 is occupied and slot 1 locked, so the search has to pass both and ends at slot
         // 2.
         f.rock->characterWorkingSpots[1].isLock = true;
         return Drop{&f.workSpotPutable, f.rock->owner, static_cast<DropTable&>(f).Held(0)};
     },
     true, "freeSpot W0#1 2/2"},
    {"AFullSpotWithoutAWorkerOfTheKindRefuses",
     [](CharacterFixture& f) {
         f.Worker(1, f.wood, 0);
         f.Worker(2, f.wood, 1);
         return Drop{&f.workSpotPutable, f.wood->owner, static_cast<DropTable&>(f).Held(0)};
     },
     false, ""},
    {"AFullSpotWhoseWorkerOfTheKindIsTheHeldOneRefuses",
     [](CharacterFixture& f) {
         // With seating off, the slots and their workers are linked by hand below. Slot 0 then
         // still points at the held worker, which must not be merged with itself.
         f.seatWorkers = false; // nobody freed the held worker's slot
         CharacterComponent* held = f.Worker(0, f.wood, 0);
         f.Worker(1, f.wood, 1);
         f.wood->characterWorkingSpots[0].character = held;
         f.wood->characterWorkingSpots[1].character = f.stat.characterComponents[1];
         held->currentState = CharacterState::Hold;
         return Drop{&f.workSpotPutable, f.wood->owner, held};
     },
     false, ""},
    {"AFullSpotWithATopLevelWorkerOfTheKindRefuses",
     [](CharacterFixture& f) {
         f.Worker(2, f.wood, 0);
         // Both seated workers match the held one's kind, but being top level they cannot merge,
         // and no slot is free.
         f.Worker(2, f.wood, 1);
         return Drop{&f.workSpotPutable, f.wood->owner, static_cast<DropTable&>(f).Held(2)};
     },
     false, ""},
    {"AFullSpotMergesWithItsFirstWorkerOfTheKindNotInAMove",
     [](CharacterFixture& f) {
         // The worker in slot 0 matches but is in a scripted move, so the one in slot 1 is picked.
         // The held worker is created third, hence "W0#2 W0#1 1/1".
         f.Worker(0, f.wood, 0)->currentState = CharacterState::Effect;
         f.Worker(0, f.wood, 1);
         return Drop{&f.workSpotPutable, f.wood->owner, static_cast<DropTable&>(f).Held(0)};
     },
     true, "fullSpot W0#2 W0#1 1/1"},
};

INSTANTIATE_TEST_SUITE_P(Strategies, DropTable, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // The row name becomes part of the test's name, so it must be unique
                             // and use only letters, digits and underscores, or GoogleTest rejects
                             // it.
                             return std::string(info.param.name);
                         });

} // namespace
