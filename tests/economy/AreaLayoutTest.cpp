// The shipped level's areas: three in a row, each further one behind a money lock, each with its
// own making spots, piles, carriers and building site, and carriers that really walk.
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "economy/LockType.h"
#include "economy/ObjectLockComponent.h"
#include "game/Area.h"
#include "game/Level.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/StockSpotComponent.h"
#include "support/LevelFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using Tamsel::EntityComponent;

class ShippedAreas : public ::testing::Test {
protected:
    platform::Scene scene;
    platform::AssetDatabase assets{MERGEWOOD_SOURCE_ASSETS};
    Level* level = nullptr;
    std::vector<Area*> areas; // left to right

    void SetUp() override {
        support::RegisterTypes();
        assets.LoadProject();
        platform::SceneObject* copy =
            platform::Instantiate(*assets.LoadTemplate("levels/Level1.json"), scene);
        level = copy->GetBehaviour<Level>();
        ASSERT_NE(level, nullptr);
        for (Area* a = level->initArea; a && areas.size() < 8; a = a->rightArea)
            areas.push_back(a);
    }

    static glm::vec3 At(const EntityComponent* ec) { return ec->gameObject->transform.GetPosition(); }
    // The area whose camera pose is nearest along x: where a thing of the level belongs.
    size_t AreaOf(glm::vec3 p) const {
        size_t best = 0;
        for (size_t i = 1; i < areas.size(); ++i)
            if (std::abs(areas[i]->cameraTransform->GetPosition().x - p.x) <
                std::abs(areas[best]->cameraTransform->GetPosition().x - p.x))
                best = i;
        return best;
    }
    template <class T>
    std::vector<std::pair<EntityComponent*, T*>> With() const {
        std::vector<std::pair<EntityComponent*, T*>> found;
        for (EntityComponent* ec : level->levelEntities)
            if (T* c = ec->FindComponent<T>()) found.emplace_back(ec, c);
        return found;
    }
};

TEST_F(ShippedAreas, ThreeAreasInARowEachFurtherOneBehindADearerMoneyLock) {
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0]->leftArea, nullptr);
    int lastPrice = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        const Area* a = areas[i];
        EXPECT_EQ(a->ID, static_cast<int>(i));
        EXPECT_FALSE(a->title.empty()) << a->ID;
        if (i > 0) {
            EXPECT_EQ(a->leftArea, areas[i - 1]);
        }
        ASSERT_NE(a->cameraTransform, nullptr);
        if (i == 0) {
            EXPECT_EQ(a->lock, nullptr) << "the first area is open from the start";
            continue;
        }
        ASSERT_NE(a->lock, nullptr) << a->ID;
        const auto* lock = a->lock->FindComponent<ObjectLockComponent>();
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->lockType, LockType::Money);
        EXPECT_TRUE(lock->isLock);
        EXPECT_GT(lock->requireMoney, std::max(10000, lastPrice)) << "minutes of work, more each time";
        lastPrice = lock->requireMoney;
        // Saved with the record: its state is kept under a work spot's ID.
        ASSERT_TRUE(lock->isParts && lock->targetLockSpot);
        EXPECT_NE(lock->targetLockSpot->FindComponent<WorkSpotComponent>(), nullptr);
        // The gate stands in the area before, where the player sees and taps it.
        EXPECT_EQ(AreaOf(At(a->lock)), i - 1);
    }
}

TEST_F(ShippedAreas, EachAreaHasItsOwnChainAndAMakingKindTheEarlierOnesLack) {
    std::vector<std::set<MaterialType>> kinds(areas.size());
    std::vector<int> sites(areas.size()), carriers(areas.size()), locks(areas.size());
    std::set<int> ids;
    const int firstID[] = {1, 11, 21};
    for (auto& [ec, ws] : With<WorkSpotComponent>()) {
        const size_t area = AreaOf(At(ec));
        EXPECT_TRUE(ids.insert(ws->ID).second) << "work spot ID " << ws->ID << " twice";
        EXPECT_GE(ws->ID, firstID[area]) << ec->gameObject->name;
        EXPECT_LE(ws->ID, firstID[area] + 8) << ec->gameObject->name;
    }
    for (auto& [ec, making] : With<MaterialCreatingComponent>()) {
        kinds[AreaOf(At(ec))].insert(making->materialType);
        EXPECT_EQ(AreaOf(At(making->targetMaterialSpot)), AreaOf(At(ec))) << ec->gameObject->name;
    }
    for (auto& [ec, carry] : With<MaterialCarryingComponent>())
        ++carriers[AreaOf(At(ec))];
    for (auto& [ec, lock] : With<ObjectLockComponent>())
        if (lock->lockType == LockType::Money) ++locks[AreaOf(At(ec))];
    for (auto& [ec, site] : With<BuildSpotComponent>()) {
        const size_t area = AreaOf(At(ec));
        ++sites[area];
        // Whatever it builds can be built: each material of its buildings has a pile in its stock.
        std::set<MaterialType> piled;
        for (const auto& pile : site->targetMaterialSpot->FindComponent<StockSpotComponent>()->stockSpots)
            piled.insert(pile.materialType);
        EXPECT_EQ(site->buildingPrefabs.empty(), area == 0) << "new areas build their own kinds";
        for (const EntityComponent* prefab : site->buildingPrefabs)
            for (const auto& parts :
                 prefab->FindComponent<BuildingComponent>()->buildingPartsPerMaterialType) {
                EXPECT_TRUE(piled.count(parts.materialType)) << prefab->gameObject->name;
                EXPECT_TRUE(kinds[area].count(parts.materialType))
                    << prefab->gameObject->name << " in area " << area << ": nothing here makes it";
            }
    }
    for (size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(sites[i], 1) << "area " << i;
        EXPECT_GE(carriers[i], 2) << "area " << i;
        // Area 1 sells the gate to area 2 as well as its own locks; so does area 2.
        EXPECT_GE(locks[i], i + 1 < areas.size() ? 2 : 1) << "something to buy in area " << i;
        if (i == 0) continue;
        std::set<MaterialType> earlier;
        for (size_t j = 0; j < i; ++j)
            earlier.insert(kinds[j].begin(), kinds[j].end());
        bool fresh = false;
        for (MaterialType k : kinds[i])
            fresh = fresh || !earlier.count(k);
        EXPECT_TRUE(fresh) << "area " << i << " makes only kinds seen before";
    }
}

TEST_F(ShippedAreas, EveryCarrierWalksBetweenTwoStocksOfItsOwnArea) {
    // A carrier arrives within 2 units of a stock: closer than twice that, it would load and
    // unload standing still.
    const auto carriers = With<MaterialCarryingComponent>();
    ASSERT_FALSE(carriers.empty());
    for (auto& [ec, carry] : carriers) {
        ASSERT_TRUE(carry->targetGetSpot && carry->targetGiveSpot) << ec->gameObject->name;
        const glm::vec3 get = At(carry->targetGetSpot), give = At(carry->targetGiveSpot);
        const float walk = glm::length((give - get) * glm::vec3(1, 0, 1));
        EXPECT_GE(walk, AreaOf(At(ec)) == 0 ? 4.5f : 6.0f) << ec->gameObject->name;
        EXPECT_EQ(AreaOf(get), AreaOf(At(ec))) << ec->gameObject->name;
        EXPECT_EQ(AreaOf(give), AreaOf(At(ec))) << ec->gameObject->name;
    }
}

} // namespace
