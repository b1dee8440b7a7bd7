/*
 * Runs StockSpotSystem in a small production world and checks where materials come to rest and
 * which reports a pile raises. Hand raises onSpawnMaterial for a stock's entity, which puts the
 * material among a pile's effectMaterials or gives it back when it has no room or no pile. Frames
 * then advances the flights, and a landing shifts the material into materials, where its index
 * decides its place in the grid. The fixture gathers full and vacant reports in two lists that the
 * tests read afterwards. Presetting moveTimeCount to 0.5 makes a material land in the next frame,
 * so a test can skip the flight.
 */
#include "production/StockSpotSystem.h"

#include "ProductionFixture.h"

#include <glm/gtc/epsilon.hpp>

using namespace production_test;

namespace {

bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
bool Near(glm::quat a, glm::quat b) {
    // A quaternion and its negation describe the same rotation, so the sign of the dot product is
    // dropped before it is compared with 1.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}
glm::vec3 PositionOf(const MaterialComponent* m) {
    return m->owner->transform->GetPosition();
}

class StockSpot : public ProductionWorld {
protected:
    std::vector<std::pair<Entity*, MaterialType>> fulls, vacants;

    void SetUp() override {
        // The world has to stand before the system is started and the two recorders subscribe to
        // its events.
        ProductionWorld::SetUp();
        Start<StockSpotSystem>();
        Events().onFullStock += [this](Entity* e, MaterialType t) { fulls.emplace_back(e, t); };
        Events().onVacantStock += [this](Entity* e, MaterialType t) { vacants.emplace_back(e, t); };
    }
    void Hand(StockSpotComponent* stock, MaterialComponent* m) {
        // The entity passed is the stock's owner, not the material's: it tells the system which
        // stock is to receive the material.
        Events().onSpawnMaterial.Invoke(stock->owner, m);
    }
};

TEST_F(StockSpot, PlacesFillARowAlongXThenTheNextRowAlongZThenTheNextLayerUp) {
    const glm::vec3 root{10.0f, 1.0f, 5.0f};
    StockSpotComponent* stock = MakeStock({MaterialType::wood}, root, 3, 2);
    // The root's rotation plays no part.
    stock->owner->transform->localRotation = platform::Euler(0.0f, 45.0f, 0.0f);
    // With 3 places to a row and 2 rows to a layer, place k lies at x = 0.3 * (k % 3), z = 0.6 *
    // (k / 3 % 2) and y = 0.3 * (k / 6 + 1). For k = 13 that gives column 1, row 0 and the third
    // layer: (0.3, 0.9, 0).
    const std::pair<int, glm::vec3> places[] = {
        {0, {0.0f, 0.3f, 0.0f}}, {1, {0.3f, 0.3f, 0.0f}}, {2, {0.6f, 0.3f, 0.0f}}, {3, {0.0f, 0.3f, 0.6f}},
        {5, {0.6f, 0.3f, 0.6f}}, {6, {0.0f, 0.6f, 0.0f}}, {7, {0.3f, 0.6f, 0.0f}}, {13, {0.3f, 0.9f, 0.0f}}};
    // Each material arrives already at the end of its flight (a carrier's load) and lands in the
    // first update.
    std::vector<MaterialComponent*> landed;
    for (int k = 0; k <= 13; ++k) {
        MaterialComponent* m = MakeMaterial(MaterialType::wood, {0.0f, 5.0f, 0.0f});
        m->moveTimeCount = 0.5f;
        Hand(stock, m);
        Frames(1);
        // One landing per frame keeps landed[k] and place k in step, which the table lookup below
        // relies on.
        ASSERT_EQ(stock->stockSpots[0].materials.size(), size_t(k + 1));
        landed.push_back(m);
    }
    for (auto [k, offset] : places) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(Near(PositionOf(landed[size_t(k)]), root + offset));
        // Materials lie turned by 90 degrees about Y in world space, although the root itself is
        // turned by 45.
        EXPECT_TRUE(
            Near(landed[size_t(k)]->owner->transform->GetRotation(), platform::Euler(0.0f, 90.0f, 0.0f)));
        // Landing puts the flight timer back to zero, so the component can start another flight
        // from the beginning.
        EXPECT_EQ(landed[size_t(k)]->moveTimeCount, 0.0f);
    }
    EXPECT_TRUE(stock->stockSpots[0].effectMaterials.empty());
}

TEST_F(StockSpot, AFlightChasesTheNextFreePlaceAndOfTwoLandingTogetherTheLaterTakesTheLowerPlace) {
    StockSpotComponent* stock = MakeStock({MaterialType::rock}, {0.0f, 0.0f, 0.0f});
    MaterialComponent* first = MakeMaterial(MaterialType::rock, {4.0f, 0.0f, 0.0f});
    MaterialComponent* second = MakeMaterial(MaterialType::rock, {0.0f, 0.0f, 4.0f});
    Hand(stock, first);
    Hand(stock, second);
    ASSERT_EQ(stock->stockSpots[0].effectMaterials.size(), 2u);

    Frames(16); // a quarter of a second: both on their way, neither there
    EXPECT_EQ(stock->stockSpots[0].materials.size(), 0u);
    // Nothing has landed, so place 0 is still the target. The flight began about 4.01 away from
    // it, so a distance below 4 shows movement and one above 0.01 shows that it has not arrived.
    const float distance = glm::length(PositionOf(first) - glm::vec3(0.0f, 0.3f, 0.0f));
    EXPECT_GT(distance, 0.01f);
    EXPECT_LT(distance, 4.0f);

    // Sixteen more frames complete half a second, the flight time that other tests preset in
    // moveTimeCount. Both materials therefore land in the same update.
    Frames(16);
    const auto& settled = stock->stockSpots[0].materials;
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0], second);
    EXPECT_EQ(settled[1], first);
    EXPECT_TRUE(Near(PositionOf(second), {0.0f, 0.3f, 0.0f}));
    // The material handed over first finds place 0 already taken by the second and ends one column
    // further along X, at place 1.
    EXPECT_TRUE(Near(PositionOf(first), {0.3f, 0.3f, 0.0f}));
    EXPECT_EQ(first->moveTimeCount, 0.0f);
}

TEST_F(StockSpot, TheHundredthArrivalCountingFlyingOnesReportsFullAndEachLaterOneIsGivenBack) {
    StockSpotComponent* stock = MakeStock({MaterialType::wood, MaterialType::mining});
    // No frame runs in this test, so the count that reaches the limit of 100 consists of flying
    // materials alone.
    for (int i = 0; i < 99; ++i)
        Hand(stock, MakeMaterial(MaterialType::mining));
    EXPECT_TRUE(fulls.empty());
    Hand(stock, MakeMaterial(MaterialType::mining));
    ASSERT_EQ(fulls.size(), 1u);
    EXPECT_EQ(fulls[0].first, stock->owner);
    EXPECT_EQ(fulls[0].second, MaterialType::mining);
    // A full pile says so again, and gives back what it has no room for.
    MaterialComponent* extra = MakeMaterial(MaterialType::mining);
    Hand(stock, extra);
    EXPECT_EQ(fulls.size(), 2u);
    // Index 1 is the mining pile, the second type given to MakeStock. The surplus material never
    // joins its flights.
    EXPECT_EQ(stock->stockSpots[1].effectMaterials.size(), 100u);
    EXPECT_EQ(removed, std::vector<Entity*>{extra->owner});
    // The other pile has its own count.
    Hand(stock, MakeMaterial(MaterialType::wood));
    EXPECT_EQ(fulls.size(), 2u);
}

TEST_F(StockSpot, MaterialsWithoutAPileOrWithoutAStockAreNotKept) {
    StockSpotComponent* stock = MakeStock({MaterialType::wood});
    MaterialComponent* rock = MakeMaterial(MaterialType::rock);
    Hand(stock, rock);
    EXPECT_EQ(removed, std::vector<Entity*>{rock->owner});
    EXPECT_TRUE(stock->stockSpots[0].effectMaterials.empty());

    MaterialComponent* wood = MakeMaterial(MaterialType::wood);
    // With no stock to receive it, the wood is ignored rather than given back: the removed list
    // still holds just the rock from above.
    Events().onSpawnMaterial.Invoke(wood->owner, wood); // an entity that is no stock spot
    Events().onSpawnMaterial.Invoke(nullptr, wood);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_TRUE(stock->stockSpots[0].effectMaterials.empty());
}

// A building site's stock takes every kind of the table, each onto the pile of its own kind,
// whatever order the piles come in.
TEST_F(StockSpot, EveryKindLandsOnThePileOfItsOwnKind) {
    // The piles are made in the reverse of the table's order, so choosing a pile by table position
    // instead of by type would put materials on the wrong piles.
    std::vector<MaterialType> kinds;
    for (auto it = materialKinds.rbegin(); it != materialKinds.rend(); ++it)
        kinds.push_back(it->type);
    StockSpotComponent* stock = MakeStock(kinds);
    for (const MaterialKind& kind : materialKinds) {
        MaterialComponent* m = MakeMaterial(kind.type, {0.0f, 5.0f, 0.0f});
        m->moveTimeCount = 0.5f;
        Hand(stock, m);
    }
    Frames(1);
    EXPECT_TRUE(removed.empty());
    for (const StockSpotPerMaterialType& pile : stock->stockSpots) {
        ASSERT_EQ(pile.materials.size(), 1u) << int(pile.materialType);
        EXPECT_EQ(pile.materials[0]->materialType, pile.materialType);
    }
}

TEST_F(StockSpot, ARelayKeepsEachPileOnItsOwnRootAndReportsRoomWhenBelowCapacity) {
    // A building site: three piles side by side on roots of their own, and a fourth pile without
    // a root, which falls back to the component's.
    StockSpotComponent* stock =
        MakeStock({MaterialType::wood, MaterialType::rock, MaterialType::mining, MaterialType::wood},
                  {0.0f, 0.0f, 0.0f});
    stock->maxNumbers = 5;
    const float pileX[] = {-5.0f, 0.0f, 5.0f};
    for (size_t p = 0; p < 3; ++p) {
        stock->stockSpots[p].stockRoot = &scene.CreateObject("PileRoot")->transform;
        stock->stockSpots[p].stockRoot->localPosition = {pileX[p], 0.0f, 10.0f};
    }
    // Clearing this root while moving the component's own to z = -10 makes the fallback visible,
    // since the other piles stand at z = 10.
    stock->stockSpots[3].stockRoot = nullptr;
    stock->stockRoot->localPosition = {0.0f, 0.0f, -10.0f};
    for (MaterialType type : {MaterialType::wood, MaterialType::rock, MaterialType::mining}) {
        for (int i = 0; i < 5; ++i) {
            MaterialComponent* m = MakeMaterial(type);
            m->moveTimeCount = 0.5f;
            Hand(stock, m);
        }
    }
    StockSpotPerMaterialType& rootless = stock->stockSpots[3];
    for (int i = 0; i < 3; ++i) {
        MaterialComponent* m = MakeMaterial(MaterialType::wood);
        m->moveTimeCount = 0.5f;
        rootless.effectMaterials.push_back(m); // the first wood pile takes every arrival
    }
    Frames(1);
    // The fifth arrival on each rooted pile reports it full. The three materials pushed straight
    // into the rootless pile raised no event, so there is no fourth report.
    ASSERT_EQ(fulls.size(), 3u);

    for (StockSpotPerMaterialType& pile : stock->stockSpots) {
        // The material leaves the list before the event is raised, so the handler sees the reduced
        // pile: 4 of 5 places on the rooted piles, 2 of 5 on the last.
        pile.materials.pop_back(); // as a builder takes the highest place
        Events().onPopStockMaterial.Invoke(stock, &pile);
    }
    for (size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const StockSpotPerMaterialType& pile = stock->stockSpots[p];
        const glm::vec3 root = p < 3 ? glm::vec3(pileX[p], 0.0f, 10.0f) : glm::vec3(0.0f, 0.0f, -10.0f);
        ASSERT_EQ(pile.materials.size(), p < 3 ? 4u : 2u);
        for (size_t k = 0; k < pile.materials.size(); ++k)
            EXPECT_TRUE(
                Near(PositionOf(pile.materials[k]), root + StockSpotSystem::PlaceOffset(int(k), 3, 2)))
                << k;
    }
    // A pop always leaves room: a pile never holds more than its capacity.
    ASSERT_EQ(vacants.size(), 4u);
    // Piles are popped in index order, so the second report belongs to the rock pile.
    EXPECT_EQ(vacants[1], std::make_pair(stock->owner, MaterialType::rock));
}

TEST(MaterialIndex, TheLastMaterialOfTheTypeIsFoundFromTheEnd) {
    // The expected index 2 relies on wood and wood2 keeping the component's default type, which
    // has to be wood.
    MaterialComponent wood, rock, wood2;
    rock.materialType = MaterialType::rock;
    const std::vector<MaterialComponent*> list{&wood, &rock, &wood2};
    EXPECT_EQ(GameStat::GetMaterialIndexForMaterialType(list, MaterialType::wood), 2);
    EXPECT_EQ(GameStat::GetMaterialIndexForMaterialType(list, MaterialType::rock), 1);
    EXPECT_EQ(GameStat::GetMaterialIndexForMaterialType(list, MaterialType::mining), -1);
    EXPECT_EQ(GameStat::GetMaterialIndexForMaterialType({}, MaterialType::wood), -1);
}

} // namespace
