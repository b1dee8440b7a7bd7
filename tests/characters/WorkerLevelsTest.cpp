/*
 * Checks the shipped worker levels in two ways. One fixture reads the prefabs and mergeable types
 * straight from the loaded content and compares neighbouring levels. The other writes a saved
 * record, starts the game scene over it, runs frames until loading ends, then merges the restored
 * pairs and compares the workers left with a running expectation. The second fixture works through
 * process-wide state (the singleton, its store pointer, time and layers), so setup clears what it
 * depends on and teardown puts things back in a fixed order.
 */
#include "characters/CharacterComponent.h"
#include "characters/CharacterControlSystem.h"
#include "characters/MergeableType.h"
#include "core/EntityComponent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/Engine.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "runtime/MasterSystem.h"
#include "shell/GameMain.h"
#include "shell/Singleton.h"
#include "shell/WorldInvariants.h"
#include "support/LevelFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The prefab tests accept more levels than this, but the record test takes level 11 as the top
// that merges into nothing, so this number and the content have to change together.
constexpr int shippedLevels = 12;

class ShippedWorkers : public support::ShippedContent {
protected:
    // The index is not checked here, and the result is null when the prefab carries no such
    // component, so the tests assert on it before use.
    CharacterComponent* Worker(size_t level) const {
        return resources->characterPrefabs[level]->FindComponent<CharacterComponent>();
    }
};

TEST_F(ShippedWorkers, EachLevelMergesIntoTheNextAndTheTopOneIntoNothing) {
    const auto& prefabs = resources->characterPrefabs;
    const auto& kinds = resources->mergeableTypes;
    ASSERT_GE(prefabs.size(), size_t{shippedLevels});
    ASSERT_EQ(prefabs.size(), kinds.size());
    for (size_t level = 0; level < prefabs.size(); ++level) {
        const CharacterComponent* ch = Worker(level);
        ASSERT_NE(ch, nullptr) << "level " << level;
        // A saved level comes back as the same kind only when the two lists agree.
        EXPECT_EQ(ch->characterType, kinds[level]) << "level " << level;
        // The top level has no prefab above it, so its expected successor is null.
        const Tamsel::EntityComponent* next = level + 1 < prefabs.size() ? prefabs[level + 1] : nullptr;
        EXPECT_EQ(kinds[level]->nextPrefab, next) << "level " << level;
    }
}

TEST_F(ShippedWorkers, EachLevelWorksFasterCarriesNoLessAndStandsTallerInAColourOfItsOwn) {
    const size_t count = resources->characterPrefabs.size();
    std::vector<glm::vec3> colours;
    for (size_t level = 0; level < count; ++level) {
        const CharacterComponent* ch = Worker(level);
        ASSERT_NE(ch, nullptr);
        // The colour is read through the mesh renderer type; with another kind of renderer the
        // cast gives null and the assert below reports the level.
        const auto* body = dynamic_cast<const platform::MeshRenderer*>(ch->renderer);
        ASSERT_NE(body, nullptr) << "level " << level;
        colours.emplace_back(body->color);
        // Level 0 has nothing below to compare with, but its colour is already stored for the
        // pairwise check after the loop.
        if (level == 0) continue;
        const CharacterComponent* below = Worker(level - 1);
        EXPECT_GT(ch->currentSpeed + ch->additionalSpeed, below->currentSpeed + below->additionalSpeed)
            << "level " << level;
        // Neighbours may carry the same amount, so this alone would pass for a flat list. The
        // check after the loop asks for real growth: with 12 levels, level 11 must carry more than
        // level 6.
        EXPECT_GE(ch->stockNumber, below->stockNumber) << "level " << level;
        EXPECT_GT(ch->graphic->transform.localScale.y, below->graphic->transform.localScale.y)
            << "level " << level;
    }
    EXPECT_GT(Worker(count - 1)->stockNumber, Worker(count / 2)->stockNumber);
    // Starting b at a + 1 compares each pair once: 12 levels give 66 pairs.
    for (size_t a = 0; a < count; ++a)
        for (size_t b = a + 1; b < count; ++b)
            EXPECT_GT(glm::distance(colours[a], colours[b]), 0.2f) << "levels " << a << " and " << b;
}

// The shipped game over a record holding two workers of every level on the merge area.
class EveryLevelRecord : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last, after the store that was opened on a path inside
    // it.
    support::TempFolder tmp{"characters"};
    std::unique_ptr<platform::AssetDatabase> assets;
    std::unique_ptr<platform::PersistentStore> store;
    std::unique_ptr<platform::Engine> engine;
    GameMain* main = nullptr;

    void SetUp() override {
        support::RegisterTypes();
        // The singleton and the clock are static and may still hold what an earlier test left in
        // them.
        Singleton::instance.reset();
        platform::Time::Reset();
        store = std::make_unique<platform::PersistentStore>(tmp / "data");
        nlohmann::json record = {
            {"initialized", true}, {"humanLevel", 0}, {"existCharacterInfos", nlohmann::json::array()}};
        // A worker of level n counts as 2^n workers of level 0, since each level is made from two
        // of the one below. Two of each of levels 0 to 11 give 2 * 4095 = 8190.
        int worth = 0;
        for (int level = 0; level < shippedLevels; ++level)
            for (int copy = 0; copy < 2; ++copy) {
                record["existCharacterInfos"].push_back({{"level", level}, {"targetSpotID", -1}});
                worth += 1 << level;
            }
        record["humanLevel"] = worth; // what buying and merging them would have counted
        store->Set("GameSave", record.dump());
        ASSERT_TRUE(store->Save());

        assets = std::make_unique<platform::AssetDatabase>(MERGEWOOD_SOURCE_ASSETS);
        assets->LoadProject();
        Singleton::store = store.get();
        engine = std::make_unique<platform::Engine>();
        assets->Install(*engine);
        engine->SetScene(assets->LoadScene("GameScene"));
        main = engine->ActiveScene()->FindBehaviour<GameMain>();
        ASSERT_NE(main, nullptr);
        // Loading spreads over frames. The cap of 120 frames, two seconds of game time, makes a
        // load that never ends fail the assert below instead of hanging the test.
        for (int i = 0; i < 120 && !main->IsLoaded(); ++i)
            engine->Frame(1.0f / 60.0f);
        ASSERT_TRUE(main->IsLoaded());
    }
    void TearDown() override {
        // The engine goes first, while the singleton and the store that its scene may still use
        // exist. The store pointer is cleared because the store itself is freed with the fixture,
        // which would leave the pointer dangling.
        engine.reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
        platform::Layers::ResetToDefaults();
    }

    // The level is the kind's index in the shared list. A kind missing from the list yields the
    // list's size, which then shows up as an extra key in the counts.
    int LevelOf(const CharacterComponent* ch) const {
        const auto& kinds = Singleton::instance->resourceData->mergeableTypes;
        return static_cast<int>(std::find(kinds.begin(), kinds.end(), ch->characterType) - kinds.begin());
    }
    // A level without workers has no key at all, so an expected map must erase a level rather than
    // set it to zero.
    std::map<int, int> CountByLevel() const {
        std::map<int, int> counts;
        for (const CharacterComponent* ch : main->gameStat.characterComponents)
            ++counts[LevelOf(ch)];
        return counts;
    }
    CharacterControlSystem& Control() const {
        for (auto& s : main->masterSystem->systems)
            if (auto* control = dynamic_cast<CharacterControlSystem*>(s.get())) return *control;
        throw std::logic_error("no CharacterControlSystem");
    }
};

TEST_F(EveryLevelRecord, RestoresEveryLevelAndEachPairButTheTopOneMergesUp) {
    std::map<int, int> twoEach;
    for (int level = 0; level < shippedLevels; ++level)
        twoEach[level] = 2;
    ASSERT_EQ(CountByLevel(), twoEach);
    EXPECT_EQ(main->gameStat.restoredWorkerSurplus, 0);

    // The restored pairs, taken before any merge adds to the list.
    std::map<int, std::vector<CharacterComponent*>> pairs;
    for (CharacterComponent* ch : main->gameStat.characterComponents)
        pairs[LevelOf(ch)].push_back(ch);
    // Top down, so that each merge meets its own level's pair untouched.
    std::map<int, int> expected = twoEach;
    for (int level = shippedLevels - 1; level >= 0; --level) {
        CharacterComponent* a = pairs[level][0];
        CharacterComponent* b = pairs[level][1];
        // Read before the merge, because the merge takes b out of the game and the new worker is
        // expected at b's place.
        const glm::vec3 place = b->owner->transform->GetPosition();
        Control().MergeCharacter(a, b);
        // Merging the level 11 pair changes nothing. Level 10 then makes a third level 11 worker,
        // and level 9 makes a single level 10 one, whose entry was erased a step earlier and
        // starts again from zero. At the end levels 1 to 10 hold one worker each and level 11
        // holds three.
        if (level + 1 < shippedLevels) {
            expected.erase(level);
            ++expected[level + 1];
            const CharacterComponent* merged = main->gameStat.characterComponents.back();
            EXPECT_EQ(LevelOf(merged), level + 1);
            EXPECT_NEAR(glm::distance(merged->owner->transform->GetPosition(), place), 0.0f, 1e-4f);
        }
        EXPECT_EQ(CountByLevel(), expected) << "after merging level " << level;
    }
    engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(main->gameStat.CheckIsMergeAble()); // one of each level below the top: no pair
    EXPECT_EQ(WorldInvariants::Check(main->gameStat, *main->masterSystem->entityManager, nullptr),
              std::nullopt);
    int topSaved = 0;
    for (const ExistCharacterInfo& info : Singleton::instance->saveData.existCharacterInfos)
        topSaved += info.level == shippedLevels - 1;
    // The two restored top workers, which could not merge, and the one made from the level 10
    // pair.
    EXPECT_EQ(topSaved, 3);
}

} // namespace
