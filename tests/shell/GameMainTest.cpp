/*
 * Boots the game in-process and checks start-up, the saved record, reloads and the ways start-up
 * can fail. The fixture opens a content folder, loads a scene and drives engine frames by hand
 * until GameMain reports that it is loaded or the engine asks to quit. Tests then inspect the
 * running systems, the game state, the files in a temporary data folder or the captured error
 * output. Singleton carries process-wide data from one scene to the next, so it must be reset
 * wherever a test wants a fresh process. Saving goes through a background writer, which tests wait
 * for before they read files.
 */
#include "shell/GameMain.h"
#include "characters/CharacterControlSystem.h"
#include "characters/CharacterSystem.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "economy/AwayEarningsSystem.h"
#include "economy/FirstMinuteHint.h"
#include "economy/GamePlayUI.h"
#include "economy/GameRuleSystem.h"
#include "economy/ObjectLockSystem.h"
#include "economy/SettingsSystem.h"
#include "economy/UpgradeSystem.h"
#include "input/CameraMovementSystem.h"
#include "input/TouchSystem.h"
#include "platform/Engine.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/math/Random.h"
#include "platform/scene/Layers.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "production/BuildingSystem.h"
#include "production/MaterialCarryingSystem.h"
#include "production/MaterialCreatingSystem.h"
#include "production/StockSpotSystem.h"
#include "runtime/GameMainUpdater.h"
#include "services/HapticsSystem.h"
#include "services/LifeTimeSystem.h"
#include "services/PoolSystem.h"
#include "services/SoundSystem.h"
#include "services/TweenSystem.h"
#include "shell/FadeLayer.h"
#include "shell/Singleton.h"
#include "support/LevelFixture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <typeindex>
#include <vector>

namespace fs = std::filesystem;
using platform::Engine;
using Types = std::vector<std::type_index>;

namespace {

template <class List>
Types TypesOf(const List& list) {
    // The elements are dereferenced inside typeid, which gives the concrete system type and not
    // the base. Works for owning and for raw pointers alike.
    Types types;
    for (const auto& s : list)
        types.emplace_back(typeid(*s));
    return types;
}

// A file that cannot be opened gives an empty string, so a missing record shows up as a failed
// text search and not as an exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Boot : public ::testing::Test {
protected:
    support::TempFolder tmp{"shell"};
    fs::path content = fs::path(MERGEWOOD_FIXTURES) / "shell" / "boot";
    std::unique_ptr<platform::AssetDatabase> assets;
    support::TestFiles files; // the real disk, until a test slows it
    std::unique_ptr<platform::PersistentStore> store;
    // Declared last and so destroyed first, before the assets and the store it works with.
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        support::RegisterTypes();
        // Clears what an earlier test in the same process may have left, so that the record is
        // read from this test's own folder.
        Singleton::instance.reset();
        platform::Time::Reset();
        store = std::make_unique<platform::PersistentStore>(tmp / "data", files);
        OpenContent(content);
    }
    void TearDown() override {
        // The engine and its scene go first, while the singleton and the store still exist. The
        // store pointer is cleared because the store itself dies with the fixture.
        engine.reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
        platform::Layers::ResetToDefaults();
    }
    // Can be called again within a test to switch content. The old engine is destroyed before the
    // asset database it was set up from is replaced, while the store, and so the saved record,
    // carries over.
    void OpenContent(const fs::path& folder) {
        engine.reset();
        assets = std::make_unique<platform::AssetDatabase>(folder);
        assets->LoadProject();
        Singleton::store = store.get();
        engine = std::make_unique<Engine>();
        assets->Install(*engine);
    }
    GameMain* Open(const std::string& scene = "GameScene") {
        engine->SetScene(assets->LoadScene(scene));
        // Null if the scene has no GameMain. The pointer belongs to the scene and is invalid once
        // a reload has replaced it.
        return engine->ActiveScene()->FindBehaviour<GameMain>();
    }
    // Frames until the game runs; -1 if it never did.
    int RunUntilLoaded(GameMain* main, int limit = 120) {
        // Counts from 1, so a success is above 0 and callers can check with ASSERT_GT(..., 0). The
        // default of 120 frames is two seconds of game time.
        for (int i = 1; i <= limit; ++i) {
            engine->Frame(1.0f / 60.0f);
            if (main->IsLoaded()) return i;
            // Checked after IsLoaded, so a start-up that fails ends the loop at once instead of
            // running to the limit.
            if (engine->QuitRequested()) return -1;
        }
        return -1;
    }
};

TEST_F(Boot, UpdatesBeginOnlyAfterTheWorldIsSetUpAndTheFadeHasFinished) {
    GameMain* main = Open();
    ASSERT_NE(main, nullptr);
    // Covered from the very first frame, with the updater parked.
    ASSERT_NE(main->updater, nullptr);
    // The updater has to stay off until the end of the fade; if it ran earlier, systems would
    // update behind the overlay or before they exist.
    EXPECT_FALSE(main->updater->enabled);
    platform::CanvasGroup* overlay = main->fadeLayer->canvasGroup;
    EXPECT_FLOAT_EQ(overlay->alpha, 1.0f);

    float lastAlpha = 1.0f;
    bool sawSetUp = false;
    for (int frame = 0; frame < 120 && !main->IsLoaded(); ++frame) {
        engine->Frame(1.0f / 60.0f);
        // The master system appears before the fade is over, so its existence alone does not mean
        // that play has begun.
        if (main->masterSystem) sawSetUp = true;
        if (!main->IsLoaded()) {
            EXPECT_FALSE(main->updater->enabled) << "frame " << frame;
            // The overlay may hold its value for a while, as during set-up, but must not get
            // darker again.
            EXPECT_LE(overlay->alpha, lastAlpha);
            lastAlpha = overlay->alpha;
        }
    }
    ASSERT_TRUE(main->IsLoaded());
    EXPECT_TRUE(sawSetUp);
    EXPECT_TRUE(main->updater->enabled);
    EXPECT_EQ(main->updater->masterSystem, main->masterSystem.get());
    EXPECT_FALSE(overlay->gameObject->ActiveSelf());
    EXPECT_FLOAT_EQ(overlay->alpha, 0.0f);
    EXPECT_EQ(main->masterSystem->systems.size(), 19u);
}

// The order is part of the game: handlers run in subscription order and systems update in list
// order, so a swap changes play even where every system still works on its own.
TEST_F(Boot, TheGameRunsItsSystemsInTheirFixedOrder) {
    GameMain* main = Open();
    ASSERT_GT(RunUntilLoaded(main), 0);
    const Tamsel::MasterSystem& master = *main->masterSystem;
    EXPECT_EQ(
        TypesOf(master.systems),
        (Types{typeid(TouchSystem), typeid(PoolSystem), typeid(HapticsSystem), typeid(LifeTimeSystem),
               typeid(TweenSystem), typeid(GameRuleSystem), typeid(CharacterSystem),
               typeid(CharacterControlSystem), typeid(MaterialCreatingSystem), typeid(MaterialCarryingSystem),
               typeid(StockSpotSystem), typeid(BuildingSystem), typeid(CameraMovementSystem),
               typeid(ObjectLockSystem), typeid(UpgradeSystem), typeid(AwayEarningsSystem),
               typeid(SettingsSystem), typeid(FirstMinuteHint), typeid(SoundSystem)}));
    // The 11 of the 19 systems that take part in updates, in the same relative order as above. The
    // other eight work without a per-frame update.
    EXPECT_EQ(TypesOf(master.updateSystems),
              (Types{typeid(TouchSystem), typeid(LifeTimeSystem), typeid(TweenSystem), typeid(GameRuleSystem),
                     typeid(CharacterControlSystem), typeid(MaterialCreatingSystem),
                     typeid(MaterialCarryingSystem), typeid(StockSpotSystem), typeid(BuildingSystem),
                     typeid(UpgradeSystem), typeid(FirstMinuteHint)}));
    // The cast relies on TouchSystem being first in the list, as expected above.
    EXPECT_TRUE(static_cast<TouchSystem*>(master.systems[0].get())->isEnabled);
    engine->Frame(1.0f / 60.0f); // and every system takes a frame
}

// The shipped scene over a stored record: the loaded hooks run after the record is read, so the
// balance on screen is the saved one from the first frame of play.
TEST_F(Boot, TheShippedSceneShowsTheSavedBalanceOnceStarted) {
    // The amount does not fit in 32 bits, so a narrower type anywhere between the file and the
    // label would show. 12,345,678,901 is displayed as 12.3B.
    store->Set("GameSave", R"({"initialized":true,"money":12345678901})");
    ASSERT_TRUE(store->Save());
    // Replaces the fixture's content with the game's own assets. The store is kept, so the record
    // saved above is the one read.
    OpenContent(MERGEWOOD_SOURCE_ASSETS);
    GameMain* main = Open();
    ASSERT_NE(main, nullptr);
    ASSERT_GT(RunUntilLoaded(main), 0);
    EXPECT_EQ(main->gameStat.currentMoney, 12345678901);
    ASSERT_NE(main->gameStat.gamePlayUI, nullptr);
    ASSERT_NE(main->gameStat.gamePlayUI->moneyText, nullptr);
    EXPECT_EQ(main->gameStat.gamePlayUI->moneyText->text, "12.3B");
}

TEST_F(Boot, FirstRunCopiesTheScenesLocksAndBuildingLevelsAndWritesTheRecord) {
    GameMain* main = Open();
    ASSERT_GT(RunUntilLoaded(main), 0);
    // The record is written in the background; without the wait the file might be missing or
    // incomplete.
    store->WaitForWrites();
    const std::string stored = ReadFile(tmp / "data" / "GameSave");
    EXPECT_NE(stored.find("\"initialized\":true"), std::string::npos) << stored;
    auto& record = Singleton::instance->saveData;
    // The singleton outlives the scene, and the tables here are those filled in from the scene
    // during the first run.
    ASSERT_EQ(record.workingSpotLockData.Count(), 1);
    // A parts lock counts for the work spot it targets.
    EXPECT_EQ(record.workingSpotLockData.GetElementWithKey(record.level == 0 ? 3 : 13)->value, true);
    ASSERT_EQ(record.buildingLevel.Count(), 1);
    EXPECT_EQ(record.buildingLevel.elements->front().value, 2);
    EXPECT_EQ(main->gameStat.currentMoney, 250);
    ASSERT_NE(main->gameStat.currentArea, nullptr);
    ASSERT_NE(main->gameStat.mergeAreaEntity, nullptr);

    // Level entities are announced in list order.
    std::vector<int> ids;
    // The IDs come out in the order in which entities joined the group, which follows from the
    // order of the announcements.
    main->masterSystem->entityManager->Foreach<WorkSpotGroup>(
        [&](WorkSpotGroup& g) { ids.push_back(g.data1->ID); });
    EXPECT_EQ(ids, (std::vector<int>{3, 5}));
}

TEST_F(Boot, AStoredRecordIsReadBackAndAnUnusableLevelStartsARandomExistingOne) {
    store->Set("GameSave",
               R"({"level":7,"initialized":true,"money":12345678901,"buildingLevel":{"elements":[]}})");
    ASSERT_TRUE(store->Save());
    // A fixed seed makes the choice repeatable, yet the check below accepts either level, so it
    // does not depend on the generator.
    platform::Random::InitState(11);
    GameMain* main = Open();
    ASSERT_GT(RunUntilLoaded(main), 0);
    EXPECT_EQ(main->gameStat.currentMoney, 12345678901);
    ASSERT_NE(main->gameStat.currentLevel, nullptr);
    // Level 7 does not exist in this scene, which has Level0 and Level1. The substitute is used
    // for play but not written into the record, as the level check below shows.
    const std::string& name = main->gameStat.currentLevel->gameObject->name;
    EXPECT_TRUE(name == "Level0" || name == "Level1") << name;
    // Already initialised: the tables stay as stored and the level number is kept.
    EXPECT_EQ(Singleton::instance->saveData.level, 7);
    EXPECT_EQ(Singleton::instance->saveData.workingSpotLockData.Count(), 0);
}

TEST_F(Boot, AnUnreadableRecordIsKeptAsideAndTheGameStartsFresh) {
    // Cut off before the closing brace, so parsing fails.
    store->Set("GameSave", "{\"money\": \"lots\"");
    // Takes the first free name in advance: the new copy has to go to number 2 and leave this one
    // untouched.
    store->Set("GameSave.unreadable-1", "an older one");
    ASSERT_TRUE(store->Save());
    ::testing::internal::CaptureStderr();
    GameMain* main = Open();
    ASSERT_GT(RunUntilLoaded(main), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("warning"), std::string::npos) << err;
    EXPECT_NE(err.find("GameSave.unreadable-2"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(tmp / "data" / "GameSave.unreadable-2"), "{\"money\": \"lots\"");
    EXPECT_EQ(ReadFile(tmp / "data" / "GameSave.unreadable-1"), "an older one");
    // The balance of a first run, so nothing of the broken record was used.
    EXPECT_EQ(main->gameStat.currentMoney, 250);
}

TEST_F(Boot, ARecordThatCannotEvenBeReadIsMovedAsideUnreadAndNotOverwritten) {
    // A directory where the record's file should be: opening works, reading fails.
    fs::create_directories(tmp / "data" / "GameSave");
    // The file inside proves later that the directory was moved as a whole and not emptied or
    // recreated.
    std::ofstream(tmp / "data" / "GameSave" / "inside") << "keep me";
    ::testing::internal::CaptureStderr();
    GameMain* main = Open();
    ASSERT_GT(RunUntilLoaded(main), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("kept as GameSave.unreadable-1"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(tmp / "data" / "GameSave.unreadable-1" / "inside"), "keep me");
    store->WaitForWrites();
    // The old name is free again after the move, and a regular file with the new record now stands
    // there.
    EXPECT_NE(ReadFile(tmp / "data" / "GameSave").find("\"initialized\":true"), std::string::npos);
}

TEST_F(Boot, AReloadKeepsTheProcessDataAndReadsNothingAgain) {
    GameMain* first = Open();
    ASSERT_GT(RunUntilLoaded(first), 0);
    // Remembered to show that the reload keeps the very same objects and does not build equal
    // ones.
    Singleton* single = Singleton::instance.get();
    ResourcesData* data = single->resourceData;
    // Three amounts tell the sources apart: 777 if memory is kept, 5 if the file is read again,
    // 250 for a fresh start.
    single->saveData.money = 777; // in memory only

    // The store changes behind the game's back: a reload must not pick it up.
    {
        // A second store on the same folder, so the fixture's own store does not learn of the
        // change.
        platform::PersistentStore other(tmp / "data");
        other.Set("GameSave", R"({"money":5})");
        ASSERT_TRUE(other.Save());
    }
    first->Reload();
    // The load is requested some frames after Reload, so frames are run until it is pending, with
    // 60 as a limit against hanging.
    for (int i = 0; i < 60 && !engine->HasPendingLoad(); ++i)
        engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(engine->HasPendingLoad());
    engine->Frame(1.0f / 60.0f); // the new scene replaces the old one here
    // The first GameMain went away with its scene, so it has to be looked up again and "first"
    // must not be used from here on.
    GameMain* second = engine->ActiveScene()->FindBehaviour<GameMain>();
    ASSERT_NE(second, nullptr);
    ASSERT_GT(RunUntilLoaded(second), 0);
    EXPECT_EQ(Singleton::instance.get(), single);
    EXPECT_EQ(Singleton::instance->resourceData, data);
    EXPECT_EQ(second->gameStat.currentMoney, 777);
}

TEST_F(Boot, AReloadWaitsUntilTheRecordIsOnDisk) {
    GameMain* first = Open();
    ASSERT_GT(RunUntilLoaded(first), 0);
    // Set after loading, so that just the save below is slowed. Without a wait in the reload, the
    // pending load could come before the write is done.
    files.SlowSyncs(std::chrono::milliseconds(30)); // a writer well behind the game
    Singleton::instance->saveData.money = 4321;
    Singleton::instance->Save();
    first->Reload();
    for (int i = 0; i < 60 && !engine->HasPendingLoad(); ++i)
        engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(engine->HasPendingLoad());
    // Read without WaitForWrites on purpose: the pending load itself has to imply that the data is
    // on disk. The comma in the search text makes sure that 4321 is the whole number.
    EXPECT_NE(ReadFile(tmp / "data" / "GameSave").find("\"money\":4321,"), std::string::npos);
}

TEST_F(Boot, StartUpWithoutTheDataAssetOrWithoutLevelsStopsWithOneClearError) {
    // No levels in the scene.
    ::testing::internal::CaptureStderr();
    GameMain* main = Open("NoLevels");
    // -1 comes from the quit request here, as the next checks confirm, not from running out of
    // frames.
    EXPECT_EQ(RunUntilLoaded(main), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_EQ(engine->ExitCode(), 1);
    EXPECT_NE(err.find("levels is empty"), std::string::npos) << err;
    // The failure comes before any system is built.
    EXPECT_EQ(main->masterSystem, nullptr);

    // No data asset.
    Singleton::instance.reset();
    // Works on a copy, so the shared fixture folder stays intact. The singleton was reset first
    // because it keeps the data asset across scenes, and the missing file would otherwise go
    // unnoticed.
    fs::copy(content, tmp / "content", fs::copy_options::recursive);
    fs::remove_all(tmp / "content" / "resources");
    OpenContent(tmp / "content");
    ::testing::internal::CaptureStderr();
    main = Open();
    EXPECT_EQ(RunUntilLoaded(main), -1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine->ExitCode(), 1);
    EXPECT_NE(err.find("\"ResourcesData\" could not be loaded"), std::string::npos) << err;
    // One line break means one line of output: the first error is not followed by others caused by
    // it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Boot, ALevelWithCarryingPostsNeedsWalkableGround) {
    GameMain* main = Open("CarriersOnGround");
    // The control case: with the floor on the right layer the level loads, so the failure below is
    // due to the ground alone.
    EXPECT_GT(RunUntilLoaded(main), 0);

    // The same level over a floor on the wrong layer: nowhere to walk.
    Singleton::instance.reset();
    // Starts again with a new engine, because a quit request or exit code belongs to the engine
    // instance.
    OpenContent(content);
    ::testing::internal::CaptureStderr();
    main = Open("CarriersNoGround");
    EXPECT_EQ(RunUntilLoaded(main), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine->ExitCode(), 1);
    // The message has to name the scene as well as the reason, so that the faulty level can be
    // found.
    EXPECT_NE(err.find("scene \"CarriersNoGround\""), std::string::npos) << err;
    EXPECT_NE(err.find("no walkable surface"), std::string::npos) << err;
    EXPECT_FALSE(main->IsLoaded());
}

TEST(FadeLayer, AZeroPeriodFadeInClearsInTheFirstStepAndHidesInTheSecond) {
    platform::Scene scene("s", true);
    platform::SceneObject* o = scene.CreateObject("overlay");
    auto* group = o->AddBehaviour<platform::CanvasGroup>();
    auto* fade = o->AddBehaviour<FadeLayer>();
    fade->canvasGroup = group;
    fade->ForceOverlay();
    // No engine runs in this test, so the frame time the fade reads is set by hand.
    platform::Time::deltaTime = 1.0f / 60.0f;
    platform::Routine r = fade->FadeIn(0.0f);
    // Step returns true while the routine has more to do. With a period of zero the alpha reaches
    // 0 at once, and the object stays on for one more step.
    EXPECT_TRUE(r.Step());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(o->ActiveSelf());
    // The second step switches the overlay off and ends the routine, so it must not be stepped
    // again.
    EXPECT_FALSE(r.Step());
    EXPECT_FALSE(o->ActiveSelf());
}

} // namespace
