#include "shell/WorldInvariants.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "services/PoolSystem.h"
#include "support/LevelFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A small consistent world: one worker at work in the first slot of a spot, one free worker,
// a pile holding one material and a carrier holding another.
// Public: the table's cases break the world from outside the fixture.
class Invariants : public support::LevelFixture {
public:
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
        spot = spotComponent.get();
        carrier = carrierComponent.get();
        AddEntity("Spot", std::move(spotComponent), std::move(carrierComponent));
        working =
            AddEntity("Worker", std::make_unique<CharacterComponent>())->GetComponent<CharacterComponent>();
        idle = AddEntity("Idle", std::make_unique<CharacterComponent>())->GetComponent<CharacterComponent>();
        stat.characterComponents = {working, idle};
        working->currentState = CharacterState::Work;
        working->currentWorkSpot = spot;
        spot->characterWorkingSpots[0].character = working;

        stock =
            AddEntity("Stock", std::make_unique<StockSpotComponent>())->GetComponent<StockSpotComponent>();
        stock->stockSpots.resize(1);
        piled = AddEntity("Wood", std::make_unique<MaterialComponent>())->GetComponent<MaterialComponent>();
        carried =
            AddEntity("Wood2", std::make_unique<MaterialComponent>())->GetComponent<MaterialComponent>();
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
             t.spot->characterWorkingSpots[1].character = t.idle;
             t.Events().onRemovedEntity.Invoke(t.idle->owner);
             t.stat.characterComponents = {t.working};
         },
         "not live"},
        {"a live worker missing from characterComponents",
         [](Invariants& t) { t.stat.characterComponents = {t.working}; }, "characterComponents equals"},
        {"a worker listed twice",
         [](Invariants& t) {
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
        SetUp();
        c.breakIt(*this);
        const auto broken = Check();
        ASSERT_TRUE(broken.has_value()) << c.what;
        EXPECT_NE(broken->find(c.named), std::string::npos) << c.what << ": " << *broken;
    }
}

TEST_F(Invariants, APoolPastItsBoundIsNamed) {
    PoolSystem pool;
    pool.pool[7].resize(WorldInvariants::maxPooledPerTemplate);
    EXPECT_EQ(Check(&pool), std::nullopt);
    pool.pool[7].push_back(nullptr);
    const auto broken = Check(&pool);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("pool sizes stay bounded"), std::string::npos) << *broken;
}

} // namespace
