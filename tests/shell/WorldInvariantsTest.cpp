/*
 * Builds a small world in which the invariant check finds nothing, breaks it in one way at a time
 * and looks for the words that name the broken rule. The cases are tables of lambdas that change
 * the fixture, so the world is rebuilt before each of them and handed to WorldInvariants::Check
 * afterwards. An empty result means that the world holds; otherwise the text says what is wrong.
 * The second fixture adds worker kinds and a purchase count in the Singleton's record, because
 * that rule compares the live workers with the workers bought.
 */
#include "shell/WorldInvariants.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeableType.h"
#include "characters/WorkSpotComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "services/PoolSystem.h"
#include "shell/Singleton.h"
#include "support/LevelFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A small consistent world: one worker at work in the first slot of a spot, one free worker,
// a pile holding one material and a carrier holding another.
// Public: the table's cases break the world from outside the fixture.
class Invariants : public support::LevelFixture {
public:
    // These point into components that the level's entities own. SetUp fills them anew, so a
    // pointer kept from before a rebuild must not be used.
    CharacterComponent* working = nullptr;
    CharacterComponent* idle = nullptr;
    WorkSpotComponent* spot = nullptr;
    StockSpotComponent* stock = nullptr;
    MaterialCarryingComponent* carrier = nullptr;
    MaterialComponent* piled = nullptr;
    MaterialComponent* carried = nullptr;

    void SetUp() override {
        Build(support::Systems{});
        auto spotComponent = std::make_unique<WorkSpotComponent>();
        spotComponent->characterWorkingSpots.resize(2);
        auto carrierComponent = std::make_unique<MaterialCarryingComponent>();
        carrierComponent->carryingDatas.resize(2);
        // The raw pointers are taken before the move, which leaves the unique_ptrs empty.
        spot = spotComponent.get();
        carrier = carrierComponent.get();
        AddEntity("Spot", std::move(spotComponent), std::move(carrierComponent));
        working =
            AddEntity("Worker", std::make_unique<CharacterComponent>())->GetComponent<CharacterComponent>();
        idle = AddEntity("Idle", std::make_unique<CharacterComponent>())->GetComponent<CharacterComponent>();
        stat.characterComponents = {working, idle};
        // A seated worker is recorded in three places that have to agree: its state, its own spot
        // and the slot's character.
        working->currentState = CharacterState::Work;
        working->currentWorkSpot = spot;
        spot->characterWorkingSpots[0].character = working;

        stock =
            AddEntity("Stock", std::make_unique<StockSpotComponent>())->GetComponent<StockSpotComponent>();
        stock->stockSpots.resize(1);
        piled = AddEntity("Wood", std::make_unique<MaterialComponent>())->GetComponent<MaterialComponent>();
        carried =
            AddEntity("Wood2", std::make_unique<MaterialComponent>())->GetComponent<MaterialComponent>();
        // Each of the two materials is in one list. Load 0 and slot 1 stay empty, so that cases
        // can put a second mention there.
        stock->stockSpots[0].materials = {piled};
        carrier->carryingDatas[1].getMaterials = {carried};
    }

    using LevelFixture::Events;
    using LevelFixture::stat;

    std::optional<std::string> Check(const PoolSystem* pool = nullptr) {
        return WorldInvariants::Check(stat, *master->entityManager, pool);
    }
};

TEST_F(Invariants, AConsistentWorldPasses) {
    EXPECT_EQ(Check(), std::nullopt);
}

TEST_F(Invariants, EachBrokenInvariantIsNamed) {
    // The text in named is a part of the message, enough to tell which rule spoke; what labels the
    // case when it fails.
    struct Case {
        const char* what;
        std::function<void(Invariants&)> breakIt;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a Work worker in no slot",
         [](Invariants& t) { t.spot->characterWorkingSpots[0].character = nullptr; }, "exactly one slot"},
        {"a Work worker in two slots",
         [](Invariants& t) { t.spot->characterWorkingSpots[1].character = t.working; }, "exactly one slot"},
        {"a Work worker seated at another spot than its own",
         [](Invariants& t) { t.working->currentWorkSpot = nullptr; }, "exactly one slot"},
        {"a slot naming a removed worker",
         [](Invariants& t) {
             // The worker is seated first, then removed, then taken off the list too. Without the
             // last step the list would differ from the live workers as well, and a different rule
             // could be named.
             t.spot->characterWorkingSpots[1].character = t.idle;
             t.Events().onRemovedEntity.Invoke(t.idle->owner);
             t.stat.characterComponents = {t.working};
         },
         "not live"},
        {"a live worker missing from characterComponents",
         [](Invariants& t) { t.stat.characterComponents = {t.working}; }, "characterComponents equals"},
        {"a worker listed twice",
         [](Invariants& t) {
             // Both live workers are listed, but three entries stand against two workers, so a
             // test of mere membership would miss this.
             t.stat.characterComponents = {t.working, t.idle, t.idle};
         },
         "characterComponents equals"},
        {"a material on a pile and in a load",
         [](Invariants& t) { t.carrier->carryingDatas[0].getMaterials = {t.piled}; }, "at most one list"},
        {"a material settled and flying onto the same pile",
         [](Invariants& t) { t.stock->stockSpots[0].effectMaterials = {t.piled}; }, "at most one list"},
        {"a material twice in one load",
         [](Invariants& t) { t.carrier->carryingDatas[1].getMaterials.push_back(t.carried); },
         "at most one list"},
    };
    for (const Case& c : cases) {
        // Called by hand to replace the world of the framework or of the previous case, so that
        // breaks do not add up.
        SetUp();
        c.breakIt(*this);
        const auto broken = Check();
        // The text is dereferenced next, so a case that finds nothing has to stop here.
        ASSERT_TRUE(broken.has_value()) << c.what;
        EXPECT_NE(broken->find(c.named), std::string::npos) << c.what << ": " << *broken;
    }
}

TEST_F(Invariants, APoolPastItsBoundIsNamed) {
    PoolSystem pool;
    // The bound itself is allowed and one entry more is not. Null entries will do, since the size
    // is what counts.
    pool.pool[7].resize(WorldInvariants::maxPooledPerTemplate);
    EXPECT_EQ(Check(&pool), std::nullopt);
    pool.pool[7].push_back(nullptr);
    const auto broken = Check(&pool);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("pool sizes stay bounded"), std::string::npos) << *broken;
}

// The same world with kinds: the working worker is of level 1, the idle one of level 0, worth 3
// level-0 workers, as after three purchases and one merge.
class ConservedWorkers : public Invariants {
public:
    ResourcesData resources;
    MergeableType kinds[3];

    void SetUp() override {
        // The base comes first because it creates the two workers that get their kinds below. The
        // new Singleton drops any count that an earlier case changed.
        Invariants::SetUp();
        Singleton::instance = std::make_unique<Singleton>();
        Singleton::instance->resourceData = &resources;
        resources.mergeableTypes = {&kinds[0], &kinds[1], &kinds[2]};
        working->characterType = &kinds[1];
        idle->characterType = &kinds[0];
        // The level 1 worker is worth 2 and the level 0 worker 1, together the 3 bought.
        Singleton::instance->saveData.humanLevel = 3;
        stat.restoredWorkerSurplus = 0;
    }
    void TearDown() override {
        // The world goes while the Singleton still exists, then the Singleton, whose resourceData
        // points at a member of this fixture.
        Invariants::TearDown();
        Singleton::instance.reset();
    }
    // The worker joins both the entities and the list, so the rule about characterComponents still
    // holds and just the worth changes.
    CharacterComponent* AddWorker(int kind) {
        auto* ch =
            AddEntity("More", std::make_unique<CharacterComponent>())->GetComponent<CharacterComponent>();
        ch->characterType = &kinds[kind];
        stat.characterComponents.push_back(ch);
        return ch;
    }
};

TEST_F(ConservedWorkers, TheLiveWorkersAreWorthThePurchasesCounted) {
    struct Case {
        const char* what;
        std::function<void(ConservedWorkers&)> change;
        const char* named; // nullptr: still holds
    };
    // A worker of level n is worth 2 to the power n, and the sum must equal humanLevel plus
    // restoredWorkerSurplus. A duplicate gives 2 + 1 + 1 = 4, the idle worker at level 2 gives 2 +
    // 4 = 6, and the restore case expects 1 + 2 = 3.
    const std::vector<Case> cases = {
        {"as set up", [](ConservedWorkers&) {}, nullptr},
        {"a duplicated worker", [](ConservedWorkers& t) { t.AddWorker(0); }, "worth 4, expected 3"},
        {"a worker two levels up without the merges",
         [](ConservedWorkers& t) { t.idle->characterType = &t.kinds[2]; }, "worth 6, expected 3"},
        {"a purchase that dropped no worker",
         [](ConservedWorkers&) { ++Singleton::instance->saveData.humanLevel; }, "worth 3, expected 4"},
        {"a purchase and its worker",
         [](ConservedWorkers& t) {
             ++Singleton::instance->saveData.humanLevel;
             t.AddWorker(0);
         },
         nullptr},
        {"workers the restore brought beyond the purchases",
         [](ConservedWorkers& t) {
             Singleton::instance->saveData.humanLevel = 1;
             t.stat.restoredWorkerSurplus = 2;
         },
         nullptr},
        {"a worker of a kind not listed", [](ConservedWorkers& t) { t.idle->characterType = nullptr; },
         "not in mergeableTypes"},
        {"a count stopped at its edge",
         [](ConservedWorkers&) {
             // A count at the int maximum cannot grow with further purchases, so it says nothing
             // about the workers and the check lets the difference pass.
             Singleton::instance->saveData.humanLevel = std::numeric_limits<int>::max();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the framework's SetUp or that of the previous case. The framework's own TearDown
        // then pairs with the last SetUp made here.
        TearDown();
        SetUp();
        c.change(*this);
        const auto broken = Check();
        if (!c.named) {
            EXPECT_EQ(broken, std::nullopt);
            continue;
        }
        ASSERT_TRUE(broken.has_value());
        // The rule's name alone would not show that the sums are right, so the numbers in c.named
        // are looked for as well.
        EXPECT_NE(broken->find("the live workers are worth the workers bought"), std::string::npos)
            << *broken;
        EXPECT_NE(broken->find(c.named), std::string::npos) << *broken;
    }
}

} // namespace
