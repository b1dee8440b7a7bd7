/*
 * Restores saved records into levels built in code and compares the workers, locks, buildings and
 * money that result with what the record says. A test first announces its spots and locks, then
 * Restore stores the JSON, loads it into Singleton::instance and runs the game's restore, while
 * event handlers collect what spawns and who starts working. The level has to exist before
 * Restore, which empties the spawned list so that it holds just what came back. Some tests then go
 * the other way: they change the live state, raise an event and compare the file on disk.
 * Hand-made records run through one parameterised test.
 */
#include "shell/WorldRestore.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "economy/ObjectLockComponent.h"
#include "game/GameEvent.h"
#include "platform/EngineTypes.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PersistentStore.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingComponent.h"
#include "runtime/MasterSystem.h"
#include "shell/GameMain.h"
#include "shell/GameTypes.h"
#include "shell/Singleton.h"
#include "shell/WorldInvariants.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <unistd.h>

namespace fs = std::filesystem;
using Tamsel::Entity;
using Tamsel::EntityComponent;

namespace {

// A level built in code around a GameMain whose master system has no systems: two stand-in
// handlers play the character system (the live worker list) and the production systems (seating a
// worker that starts working). The record goes through a real store in a temporary folder.
class WorldRestore : public ::testing::Test {
protected:
    fs::path folder;
    std::unique_ptr<platform::PersistentStore> store;
    // Holds bare pointers to the kinds and to objects of the templates scene, all members of this
    // fixture, so they live equally long.
    ResourcesData resources;
    MergeableType kinds[2];
    platform::Scene templates{"templates"};
    platform::Scene scene{"world", true};
    GameMain* main = nullptr;
    Entity* mergeArea = nullptr;
    // Entities in the order in which they spawned. Restored workers are matched with the record's
    // entries by this order.
    std::vector<Entity*> spawned;
    // One onStartWorking event as it was raised, kept so that tests can check who was seated,
    // where and in which order.
    struct Start {
        CharacterComponent* ch;
        WorkSpotComponent* ws;
        CharacterWorkingSpot* slot;
    };
    std::vector<Start> started;

    void SetUp() override {
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        folder =
            fs::temp_directory_path() / ("mergewood-world-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would bring its record along,
        // so it goes before the store opens.
        fs::remove_all(folder);
        store = std::make_unique<platform::PersistentStore>(folder);
        Singleton::store = store.get();
        Singleton::instance = std::make_unique<Singleton>();
        Singleton::instance->resourceData = &resources;
        // A worker's saved level is an index into both lists: level 1 means kinds[1] and the
        // second prefab. With two entries, 0 and 1 are the levels that can be restored.
        resources.mergeableTypes = {&kinds[0], &kinds[1]};
        resources.characterPrefabs = {WorkerTemplate(0), WorkerTemplate(1)};

        main = scene.CreateObject("GameMain")->AddBehaviour<GameMain>();
        platform::SceneObject* area = scene.CreateObject("MergeArea");
        // The centre (10, 2, 0) and the size 4 by 6 give x from 8 to 12 and z from -3 to 3, the
        // bounds that OnMergeArea tests. A change here has to be made there too.
        area->transform.localPosition = {10.0f, 2.0f, 0.0f};
        auto* areaEntity = area->AddBehaviour<EntityComponent>();
        areaEntity->components.push_back(std::make_unique<MergeAreaComponent>());
        auto* box = area->AddBehaviour<platform::BoxCollider>();
        box->size = {4.0f, 1.0f, 6.0f};
        main->gameStat.mergeAreaComponent = areaEntity;
        main->gameStat.mergeAreaCollider = box;
        mergeArea = main->gameStat.mergeAreaEntity = areaEntity->ToEntity();

        // The events are reached through the master system, so it has to exist before SetupEvents
        // and before the handlers below subscribe.
        main->masterSystem = std::make_unique<Tamsel::MasterSystem>(
            &main->gameStat, std::vector<std::unique_ptr<Tamsel::AGameSystem>>{}, &scene);
        main->SetupEvents();
        // Level entities and restored ones both pass through here. Workers also join the live
        // list, from which the save handler writes the record.
        Events().onSpawnedEntity += [this](Entity* e) {
            spawned.push_back(e);
            if (auto* ch = e->GetComponent<CharacterComponent>())
                main->gameStat.characterComponents.push_back(ch);
        };
        // Links worker and slot in both directions. Without this the slot would look free to the
        // next worker saved on the same spot.
        Events().onStartWorking +=
            [this](CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* slot) {
                ch->currentWorkSpot = ws;
                slot->character = ch;
                started.push_back({ch, ws, slot});
            };
    }
    void TearDown() override {
        // The Singleton goes first, then the global pointer, then the store that it pointed to.
        // The folder is removed last, when nothing can write into it any more.
        Singleton::instance.reset();
        Singleton::store = nullptr;
        store.reset(); // its writer is done with the folder
        fs::remove_all(folder);
    }

    Tamsel::GameEvent& Events() { return *main->masterSystem->gameEvent; }

    EntityComponent* WorkerTemplate(int kind) {
        auto* ec = templates.CreateObject("Worker" + std::to_string(kind))->AddBehaviour<EntityComponent>();
        auto ch = std::make_unique<CharacterComponent>();
        ch->characterType = &kinds[kind];
        ec->components.push_back(std::move(ch));
        return ec;
    }
    // A building template whose parts (children, switched off) are listed per material type.
    EntityComponent* BuildingTemplate(const std::string& name, std::vector<int> partsPerType) {
        platform::SceneObject* o = templates.CreateObject(name);
        auto* ec = o->AddBehaviour<EntityComponent>();
        auto building = std::make_unique<BuildingComponent>();
        // The position in partsPerType is the material type, so {2, 1} makes two parts of type 0
        // and one of type 1.
        for (size_t t = 0; t < partsPerType.size(); ++t) {
            BuildingPartsPerMaterialType entry;
            entry.materialType = static_cast<MaterialType>(t);
            for (int p = 0; p < partsPerType[t]; ++p) {
                platform::SceneObject* part = templates.CreateObject("part", &o->transform);
                // Starting switched off means that a part seen active after a restore was switched
                // on by the record.
                part->SetActive(false);
                entry.buildingParts.push_back(part);
            }
            building->buildingPartsPerMaterialType.push_back(entry);
        }
        ec->components.push_back(std::move(building));
        return ec;
    }

    // A level entity with the given components, announced as the level set-up does.
    Entity* Announce(const std::string& name, std::vector<std::unique_ptr<Tamsel::IComponent>> components) {
        auto* ec = scene.CreateObject(name)->AddBehaviour<EntityComponent>();
        for (auto& c : components)
            ec->components.push_back(std::move(c));
        Entity* e = ec->ToEntity();
        // The event also adds the level entity to spawned, which is why Restore clears that list
        // before the world is restored.
        Events().onSpawnedEntity.Invoke(e);
        return e;
    }
    // Gives each slot a pose of its own, so that a worker put in the wrong slot is noticed. Slot 1
    // of spot 7 stands at (7, 0, 1), turned by 60 degrees about the y axis.
    std::unique_ptr<WorkSpotComponent> SpotWithSlots(int id, std::vector<bool> locks) {
        auto ws = std::make_unique<WorkSpotComponent>();
        ws->ID = id;
        for (size_t i = 0; i < locks.size(); ++i) {
            platform::SceneObject* o = scene.CreateObject("slot");
            o->transform.localPosition = {static_cast<float>(id), 0.0f, static_cast<float>(i)};
            o->transform.localRotation =
                glm::angleAxis(glm::radians(30.0f * static_cast<float>(i + 1)), glm::vec3(0, 1, 0));
            CharacterWorkingSpot slot;
            // The slot keeps a pointer to the transform of its scene object, so that object has to
            // stay in the scene.
            slot.spotTransform = &o->transform;
            slot.isLock = locks[i];
            ws->characterWorkingSpots.push_back(slot);
        }
        return ws;
    }
    WorkSpotComponent* Spot(int id, std::vector<bool> locks) {
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        c.push_back(SpotWithSlots(id, locks));
        return Announce("spot" + std::to_string(id), std::move(c))->GetComponent<WorkSpotComponent>();
    }
    // A lock on an entity of its own that covers the slots of another spot. That spot must have
    // been announced already, because the lock finds it through the spot's owner.
    ObjectLockComponent* Lock(bool isLock, WorkSpotComponent* partsOf) {
        auto lock = std::make_unique<ObjectLockComponent>();
        lock->isLock = isLock;
        lock->isParts = true;
        lock->targetLockSpot = partsOf->owner->gameObject->GetBehaviour<EntityComponent>();
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        c.push_back(std::move(lock));
        return Announce("lock", std::move(c))->GetComponent<ObjectLockComponent>();
    }
    // A spot whose own entity carries the lock: the whole spot is closed while it is locked.
    WorkSpotComponent* WholeLockedSpot(int id) {
        auto lock = std::make_unique<ObjectLockComponent>();
        lock->isLock = true;
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        // The slots themselves are open, so the lock on the entity is the one thing that keeps
        // workers out.
        c.push_back(SpotWithSlots(id, {false, false}));
        c.push_back(std::move(lock));
        return Announce("locked" + std::to_string(id), std::move(c))->GetComponent<WorkSpotComponent>();
    }
    // The work spot carries the ID under which the record files the building, and it has no slots.
    // The building's place is a separate scene object.
    BuildSpotComponent* BuildSpot(int id, int level, glm::vec3 at) {
        auto build = std::make_unique<BuildSpotComponent>();
        build->level = level;
        build->buildingTransform = &scene.CreateObject("buildingAt")->transform;
        build->buildingTransform->localPosition = at;
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        // An empty lock list gives a spot without slots, so no worker can be seated here.
        c.push_back(SpotWithSlots(id, {}));
        c.push_back(std::move(build));
        return Announce("build" + std::to_string(id), std::move(c))->GetComponent<BuildSpotComponent>();
    }

    // Writes the record to disk, reads it back as start-up does and restores the world.
    void Restore(const std::string& json) {
        // The record goes to disk through the store before the Singleton loads it, so faulty
        // records meet the same parsing and repair as in play.
        store->Set("GameSave", json);
        ASSERT_TRUE(store->Save());
        Singleton::instance->LoadSave();
        // Drops what the level itself announced, so that the indexes in spawned begin with the
        // first restored entity.
        spawned.clear();
        main->LoadSaveData();
    }
    // Waits for the writer and then opens a second store on the same folder, so that the answer
    // comes from the file and not from what the first store holds in memory. A missing record
    // gives an empty string.
    std::string OnDisk() const {
        store->WaitForWrites();
        return platform::PersistentStore(folder).Get("GameSave").value_or("");
    }
    // Filters spawned and keeps its order, because restored buildings are in that list too.
    std::vector<CharacterComponent*> Workers() {
        std::vector<CharacterComponent*> out;
        for (Entity* e : spawned)
            if (auto* ch = e->GetComponent<CharacterComponent>()) out.push_back(ch);
        return out;
    }
    // True when the worker hangs below the area, is free, has no spot and stands inside the box.
    // The height has to be exactly the area's 2.
    bool OnMergeArea(CharacterComponent* ch) {
        platform::Transform* t = ch->owner->transform;
        const glm::vec3 p = t->GetPosition();
        return t->parent == mergeArea->transform && ch->currentState == CharacterState::Free &&
               !ch->currentWorkSpot && p.x >= 8.0f && p.x <= 12.0f && p.z >= -3.0f && p.z <= 3.0f &&
               p.y == 2.0f;
    }
};

TEST_F(WorldRestore, FirstRunCopiesTheScenesLocksAndLevelsAndWritesTheRecordBeforeRestoringAnything) {
    WorkSpotComponent* spot = Spot(3, {true, true});
    Lock(true, spot);
    BuildSpot(5, 3, {1, 0, 1});
    resources.buildingPrefabs = {BuildingTemplate("B0", {1}), BuildingTemplate("B1", {1})};
    std::string atFirstSpawn;
    // Subscribed after the level is announced, and it keeps the first text it finds. It therefore
    // shows what was on disk when the restore spawned its first entity.
    Events().onSpawnedEntity += [&](Entity*) {
        if (atFirstSpawn.empty()) atFirstSpawn = OnDisk();
    };

    // Stale tables in a record never initialised give way to the scene's state.
    Restore(
        R"({"initialized":false,"money":900,"existCharacterInfos":[{"level":0,"targetSpotID":3}],)"
        R"("workingSpotLockData":{"elements":[{"key":3,"value":false}]},"buildingLevel":{"elements":[{"key":5,"value":8}]}})");

    // The lock of spot 3 is true as in the scene, not the record's false, and the building level
    // is 3, not 8. Money and the saved worker come from the record, and initialized has become
    // true.
    EXPECT_EQ(atFirstSpawn,
              R"({"level":0,"initialized":true,"money":900,"humanLevel":0,"incomeLevel":0,)"
              R"("buildingCondition":[],"buildingConditions":{"elements":[]},)"
              R"("existCharacterInfos":[{"level":0,"targetSpotID":3}],)"
              R"("workingSpotLockData":{"elements":[{"key":3,"value":true}]},)"
              R"("buildingLevel":{"elements":[{"key":5,"value":3}]},)"
              R"("soundOn":true,"vibrationOn":true,"hintStep":0,"lastSaveTime":0,"lastIncomePerSecond":0})");
    EXPECT_EQ(main->gameStat.currentMoney, 900);
    // The scene's lock stays closed, so the saved worker cannot be seated there.
    EXPECT_TRUE(spot->characterWorkingSpots[0].isLock);
    ASSERT_EQ(Workers().size(), 1u);
    EXPECT_TRUE(OnMergeArea(Workers()[0]));
}

// Slot 0 is locked, so the first entry takes slot 1 and the second slot 2. The levels are saved as
// 1 and then 0, which shows that the record's order decides and not the level.
TEST_F(WorldRestore, WorkersSavedOnOneSpotTakeItsFreeSlotsInSlotOrder) {
    WorkSpotComponent* spot = Spot(7, {true, false, false});
    Restore(
        R"({"initialized":true,"existCharacterInfos":[{"level":1,"targetSpotID":7},{"level":0,"targetSpotID":7}]})");

    ASSERT_EQ(started.size(), 2u);
    const std::vector<CharacterComponent*> workers = Workers();
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_EQ(workers[0]->characterType, &kinds[1]);
    EXPECT_EQ(workers[1]->characterType, &kinds[0]);
    for (size_t i = 0; i < 2; ++i) {
        CharacterWorkingSpot& slot =
            spot->characterWorkingSpots[i + 1]; // the locked first slot is passed over
        EXPECT_EQ(started[i].ch, workers[i]);
        EXPECT_EQ(started[i].ws, spot);
        EXPECT_EQ(started[i].slot, &slot);
        EXPECT_EQ(workers[i]->currentState, CharacterState::Work);
        // Compared exactly, because the worker takes over the slot's pose without any calculation.
        EXPECT_EQ(workers[i]->owner->transform->GetPosition(), slot.spotTransform->GetPosition());
        EXPECT_EQ(workers[i]->owner->transform->GetRotation(), slot.spotTransform->GetRotation());
    }
}

TEST_F(WorldRestore, AWorkerOnTheMergeAreaIsRestoredFreeAtARandomPoseOnIt) {
    // The draws: x, then z (0.6 inside the 4 x 6 area's border), then the heading.
    platform::Random::InitState(21);
    // Repeats the draws that the restore will make. Half of 4 less 0.6 is 1.4 and half of 6 less
    // 0.6 is 2.4. The order of the calls matters, since each takes the next number of the
    // sequence.
    const float dx = platform::Random::Range(-1.4f, 1.4f);
    const float dz = platform::Random::Range(-2.4f, 2.4f);
    const float heading = platform::Random::Range(-180.0f, 180.0f);
    // Seeding again with the same number makes the first restored worker receive the three values
    // just drawn.
    platform::Random::InitState(21);
    Restore(
        R"({"initialized":true,"existCharacterInfos":[{"level":1,"targetSpotID":-1},{"level":1,"targetSpotID":-1}]})");

    const std::vector<CharacterComponent*> workers = Workers();
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_TRUE(started.empty());
    for (CharacterComponent* ch : workers)
        EXPECT_TRUE(OnMergeArea(ch));
    platform::Transform* first = workers[0]->owner->transform;
    EXPECT_NEAR(first->GetPosition().x, 10.0f + dx, 1e-5f);
    // The area's centre has z 0, so the draw itself is the position.
    EXPECT_NEAR(first->GetPosition().z, dz, 1e-5f);
    const glm::quat turn = glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0));
    // A quaternion and its negative describe the same turn, so the absolute value of the dot
    // product is what has to be near 1.
    EXPECT_NEAR(glm::abs(glm::dot(first->GetRotation(), turn)), 1.0f, 1e-6f);
    // The second worker makes its own draws instead of sharing the first one's pose.
    EXPECT_NE(workers[1]->owner->transform->GetPosition(), first->GetPosition());
}

// Tests the states a lock can meet: opened by the record, closed by it although the scene has it
// open, and without an entry. Two locks share spot 3, so one entry has to reach both.
TEST_F(WorldRestore, LocksTakeTheirSavedStateAndAnOpenPartsLockOpensItsSlots) {
    WorkSpotComponent* opened = Spot(3, {true, true});
    WorkSpotComponent* closed = Spot(4, {true});
    WorkSpotComponent* unsaved = Spot(6, {true});
    ObjectLockComponent* first = Lock(true, opened);
    ObjectLockComponent* second = Lock(true, opened);
    ObjectLockComponent* kept = Lock(false, closed);
    ObjectLockComponent* untouched = Lock(true, unsaved);
    // Two entries for spot 3: the first decides, for both of its locks.
    Restore(
        R"({"initialized":true,"workingSpotLockData":{"elements":[{"key":3,"value":false},{"key":3,"value":true},)"
        R"({"key":4,"value":true}]},"existCharacterInfos":[{"level":0,"targetSpotID":3}]})");

    EXPECT_FALSE(first->isLock);
    EXPECT_FALSE(second->isLock);
    EXPECT_TRUE(kept->isLock);
    EXPECT_TRUE(
        closed->characterWorkingSpots[0].isLock); // a closed lock leaves the slots as the scene has them
    // Spot 6 has no entry, so its lock and its slot stay as the scene set them.
    EXPECT_TRUE(untouched->isLock);
    EXPECT_TRUE(unsaved->characterWorkingSpots[0].isLock);
    // The slots opened before the workers came back, so the worker is seated.
    EXPECT_FALSE(opened->characterWorkingSpots[1].isLock);
    ASSERT_EQ(started.size(), 1u);
    // Both slots of spot 3 began locked. The worker can sit in the first of them just because the
    // locks were restored before the workers.
    EXPECT_EQ(started[0].slot, &opened->characterWorkingSpots[0]);
}

TEST_F(WorldRestore, ACarryingPostWithoutSlotsGetsExactlyOneAtItsStartSpot) {
    auto makePost = [&](int id, std::vector<bool> slots) {
        auto carry = std::make_unique<MaterialCarryingComponent>();
        carry->startSpot = &scene.CreateObject("start")->transform;
        carry->startSpot->localPosition = {static_cast<float>(id), 0.0f, 5.0f};
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        c.push_back(SpotWithSlots(id, slots));
        c.push_back(std::move(carry));
        Entity* e = Announce("post", std::move(c));
        return std::make_pair(e->GetComponent<WorkSpotComponent>(),
                              e->GetComponent<MaterialCarryingComponent>());
    };
    // Three spots to tell apart: a post without slots, a post that has two, and a spot without
    // slots that carries nothing. The first alone may gain a slot.
    auto [bare, bareCarry] = makePost(1, {});
    auto [staffed, staffedCarry] = makePost(2, {false, false});
    WorkSpotComponent* plain = Spot(3, {});
    Restore(R"({"initialized":true,"existCharacterInfos":[{"level":0,"targetSpotID":1}]})");

    ASSERT_EQ(bare->characterWorkingSpots.size(), 1u);
    EXPECT_EQ(bare->characterWorkingSpots[0].spotTransform, bareCarry->startSpot);
    EXPECT_FALSE(bare->characterWorkingSpots[0].isLock);
    // The load is added together with the slot and starts in its default state. The staffed post
    // gets neither, so its list of loads stays empty.
    ASSERT_EQ(bareCarry->carryingDatas.size(), 1u);
    EXPECT_EQ(bareCarry->carryingDatas[0].carryState, CarryingData{}.carryState);
    EXPECT_EQ(staffed->characterWorkingSpots.size(), 2u);
    EXPECT_TRUE(staffedCarry->carryingDatas.empty());
    EXPECT_TRUE(plain->characterWorkingSpots.empty());
    // The new slot is there before the workers come back.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].slot, &bare->characterWorkingSpots[0]);
    // The start spot of post 1 is at (1, 0, 5), so the worker stands there although the level
    // defined no slot.
    EXPECT_EQ(started[0].ch->owner->transform->GetPosition(), glm::vec3(1, 0, 5));
}

// With two templates the stored level is taken modulo 2: 2 gives B0 and 5 gives B1. In C++ -1 % 2
// is -1, a position before the list, so a negative level has to be wrapped upwards, which makes it
// 1 and picks B1.
TEST_F(WorldRestore, AStoredBuildingLevelPicksItsTemplateInACycle) {
    resources.buildingPrefabs = {BuildingTemplate("B0", {1}), BuildingTemplate("B1", {1})};
    struct Case {
        int id;
        int stored;
        const char* name;
    };
    // Beyond the count wraps; a negative stored level wraps too instead of reading before the list.
    const Case cases[] = {{1, 0, "B0"}, {2, 1, "B1"}, {3, 2, "B0"}, {4, 5, "B1"}, {5, -1, "B1"}};
    std::vector<BuildSpotComponent*> spots;
    for (const Case& c : cases)
        spots.push_back(BuildSpot(c.id, 0, {static_cast<float>(c.id), 0.5f, 0.0f}));
    BuildSpotComponent* unsaved = BuildSpot(9, 4, {});
    // Exists before the restore, so that the test can tell a building that was kept from one that
    // was replaced.
    BuildingComponent sceneBuilding;
    unsaved->currentBuilding = &sceneBuilding;
    Restore(R"({"initialized":true,"buildingLevel":{"elements":[{"key":1,"value":0},{"key":2,"value":1},)"
            R"({"key":3,"value":2},{"key":4,"value":5},{"key":5,"value":-1}]}})");

    // One building for each of the five saved levels. Spot 9 has no entry and spawns none.
    ASSERT_EQ(spawned.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        BuildSpotComponent* spot = spots[i];
        // The spot keeps the level as it was stored, even 5 or -1. The wrapping serves the choice
        // of the template alone.
        EXPECT_EQ(spot->level, cases[i].stored);
        ASSERT_NE(spot->currentBuilding, nullptr);
        Entity* building = spot->currentBuilding->owner;
        EXPECT_EQ(building, spawned[i]);
        EXPECT_EQ(building->gameObject->name, cases[i].name);
        EXPECT_EQ(building->transform->GetPosition(), spot->buildingTransform->GetPosition());
    }
    // No entry: the scene's building and level stay.
    EXPECT_EQ(unsaved->currentBuilding, &sceneBuilding);
    EXPECT_EQ(unsaved->level, 4);
}

TEST_F(WorldRestore, ARestoredBuildingShowsItsSavedPartsByPosition) {
    resources.buildingPrefabs = {BuildingTemplate("B0", {2, 1})};
    BuildSpotComponent* spot = BuildSpot(5, 0, {});
    // Saved rock-first against a wood-first building: positions decide, not the types.
    Restore(
        R"({"initialized":true,"buildingLevel":{"elements":[{"key":5,"value":0}]},)"
        R"("buildingConditions":{"elements":[{"key":5,"value":[{"materialType":1,"materialConditions":[false,true]},)"
        R"({"materialType":0,"materialConditions":[true]}]}]}})");
    // The record's first entry, false and true, lands on the two parts of index 0 although it says
    // type 1. The second entry, true, lands on the single part of index 1. Matching by type would
    // have switched on the first part of index 0.
    const auto& parts = spot->currentBuilding->buildingPartsPerMaterialType;
    EXPECT_FALSE(parts[0].buildingParts[0]->ActiveSelf());
    EXPECT_TRUE(parts[0].buildingParts[1]->ActiveSelf());
    EXPECT_TRUE(parts[1].buildingParts[0]->ActiveSelf());
}

// Two templates allow the levels 0 and 1, so of -1, 2, -5, 1 and the int maximum just the 1 comes
// back. The two bad levels saved on spot 7 must not take its slot either.
TEST_F(WorldRestore, AWorkerLevelWithoutATemplateIsNotRestoredAndLeavesTheRecordAtTheNextSave) {
    Spot(7, {false});
    Restore(
        R"({"initialized":true,"existCharacterInfos":[{"level":-1,"targetSpotID":-1},{"level":2,"targetSpotID":-1},)"
        R"({"level":-5,"targetSpotID":7},{"level":1,"targetSpotID":-1},{"level":2147483647,"targetSpotID":7}]})");
    ASSERT_EQ(Workers().size(), 1u);
    EXPECT_EQ(Workers()[0]->characterType, &kinds[1]);
    EXPECT_TRUE(started.empty());

    // The event makes the save handler rebuild the worker list from the live workers, so the
    // entries that were not restored disappear from the file.
    Events().onChangedCharactersCondition.Invoke();
    EXPECT_NE(OnDisk().find(R"("existCharacterInfos":[{"level":1,"targetSpotID":-1}],)"), std::string::npos)
        << OnDisk();
}

// Spot 7 has one slot. The first worker names a spot that does not exist, the second takes the
// slot and the third finds it taken. None of them may be lost for lack of a place.
TEST_F(WorldRestore, AWorkerThatCannotBeSeatedWaitsOnTheMergeArea) {
    WorkSpotComponent* spot = Spot(7, {false});
    Restore(
        R"({"initialized":true,"existCharacterInfos":[{"level":0,"targetSpotID":99},{"level":0,"targetSpotID":7},)"
        R"({"level":1,"targetSpotID":7}]})");
    const std::vector<CharacterComponent*> workers = Workers();
    ASSERT_EQ(workers.size(), 3u);
    EXPECT_TRUE(OnMergeArea(workers[0])); // its spot is gone
    EXPECT_EQ(workers[1]->currentWorkSpot, spot);
    EXPECT_TRUE(OnMergeArea(workers[2])); // its spot is full

    // The next save stores where the workers really are, so the two left on the merge area get -1
    // in place of 99 and 7.
    Events().onChangedCharactersCondition.Invoke();
    EXPECT_NE(
        OnDisk().find(R"("existCharacterInfos":[{"level":0,"targetSpotID":-1},{"level":0,"targetSpotID":7},)"
                      R"({"level":1,"targetSpotID":-1}],)"),
        std::string::npos)
        << OnDisk();
}

// Each handler rewrites its own field from the live state, leaves the rest of the record alone and
// writes the whole record to disk.
TEST_F(WorldRestore, TheSaveHandlersWriteTheirFieldsFromTheLiveState) {
    WorkSpotComponent* parts = Spot(3, {true});
    WorkSpotComponent* opening = Spot(4, {true});
    BuildSpotComponent* build = BuildSpot(5, 0, {});
    BuildSpotComponent* other = BuildSpot(8, 0, {});
    Lock(true, parts);
    ObjectLockComponent* paid = Lock(true, opening);
    {
        // A lock whose target has no work spot is not saved.
        auto lock = std::make_unique<ObjectLockComponent>();
        std::vector<std::unique_ptr<Tamsel::IComponent>> c;
        c.push_back(std::move(lock));
        Announce("stray", std::move(c));
    }
    resources.buildingPrefabs = {BuildingTemplate("B0", {2, 1})};
    // The record holds entries that show what a handler touches: key 77 belongs to no spot and
    // must go when the lock table is rebuilt, while the parts of spot 8 must survive an update of
    // spot 5.
    Restore(
        R"({"initialized":true,"money":70,"humanLevel":2,"buildingLevel":{"elements":[{"key":5,"value":0},{"key":8,"value":0}]},)"
        R"("buildingConditions":{"elements":[{"key":5,"value":[]},{"key":8,"value":[{"materialType":2,"materialConditions":[true]}]}]},)"
        R"("workingSpotLockData":{"elements":[{"key":77,"value":true}]},"existCharacterInfos":[{"level":1,"targetSpotID":3}]})");
    // A copy of the record in memory. Each step below changes in it just the field that its event
    // should write, so a handler that disturbs another field fails the comparison.
    SaveData expected = Singleton::instance->saveData;
    const auto expectOnDisk = [&](const char* what) {
        SCOPED_TRACE(what);
        // Disk and memory are both compared, since a handler could change the record without
        // saving it, or the reverse.
        EXPECT_EQ(OnDisk(), expected.ToJson());
        EXPECT_EQ(Singleton::instance->saveData.ToJson(), expected.ToJson());
    };

    // Workers in list order: level = kind's index (-1 for an unknown kind), spot ID or -1.
    MergeableType unknown;
    CharacterComponent working, idle, stranger;
    working.characterType = &kinds[1];
    working.currentWorkSpot = opening;
    idle.characterType = &kinds[0];
    stranger.characterType = &unknown;
    // The list is set directly, so these workers need neither an entity nor a spawn event.
    main->gameStat.characterComponents = {&working, &idle, &stranger};
    Events().onChangedCharactersCondition.Invoke();
    // The worker of kinds[1] on spot 4 gives {1, 4}, the idle one {0, -1}, and the one whose kind
    // is not listed {-1, -1}.
    expected.existCharacterInfos = {{1, 4}, {0, -1}, {-1, -1}};
    expectOnDisk("workers");

    // The table is rebuilt; a paid lock still opening is saved open.
    paid->isMoving = true;
    Events().onUnlockObject.Invoke();
    // Spot 3 is still locked, spot 4 counts as open because its lock is moving, and the old key 77
    // is gone.
    expected.workingSpotLockData.Clear();
    expected.workingSpotLockData.Add(3, true);
    expected.workingSpotLockData.Add(4, false);
    expectOnDisk("locks");

    // One spot's parts, by the building's own order; the other spot's entry stays.
    auto& shown = build->currentBuilding->buildingPartsPerMaterialType;
    // Shows the first of the two parts of index 0 and the single part of index 1, which should be
    // saved as {true, false} and {true}.
    shown[0].buildingParts[0]->SetActive(true);
    shown[1].buildingParts[0]->SetActive(true);
    BuildingSpotGroup* group = nullptr;
    // The event takes a BuildingSpotGroup, and there is one for each building spot. The right one
    // is found by its data2, which points at the BuildSpotComponent.
    main->masterSystem->entityManager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& g) {
        if (g.data2 == build) group = &g;
    });
    ASSERT_NE(group, nullptr);
    Events().onUpdateBuildingCondition.Invoke(group);
    auto& conditions = expected.buildingConditions.GetElementWithKey(5)->value;
    // The saved entry was empty, so the handler has to set its length from the building and not
    // from the record.
    conditions.resize(2);
    conditions[0].materialType = MaterialType::wood;
    conditions[0].materialConditions = {true, false};
    conditions[1].materialType = MaterialType::rock;
    conditions[1].materialConditions = {true};
    expectOnDisk("building parts");

    // Every spot's level; work spots without a building are left out.
    build->level = 3;
    other->level = 1;
    Events().onBuildingLevelUp.Invoke();
    // Spots 3 and 4 are work spots as well but have no building, so the rebuilt table holds just 5
    // and 8.
    expected.buildingLevel.Clear();
    expected.buildingLevel.Add(5, 3);
    expected.buildingLevel.Add(8, 1);
    expectOnDisk("levels");
}

// The record has no buildingConditions at all. The handler has to add an entry for key 5 instead
// of expecting to find one.
TEST_F(WorldRestore, BuildingPartsOfASpotWithoutAnEntryGetOne) {
    resources.buildingPrefabs = {BuildingTemplate("B0", {1})};
    BuildSpotComponent* build = BuildSpot(5, 0, {});
    Restore(R"({"initialized":true,"buildingLevel":{"elements":[{"key":5,"value":0}]}})");
    build->currentBuilding->buildingPartsPerMaterialType[0].buildingParts[0]->SetActive(true);
    main->masterSystem->entityManager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& g) {
        if (g.data2 == build) Events().onUpdateBuildingCondition.Invoke(&g);
    });
    EXPECT_NE(
        OnDisk().find(
            R"("buildingConditions":{"elements":[{"key":5,"value":[{"materialType":0,"materialConditions":[true]}]}]})"),
        std::string::npos)
        << OnDisk();
}

TEST_F(WorldRestore, TheRestoredWorkersAnchorTheWorkerCountOfTheInvariantCheck) {
    // Worth 2 + 1 against 2 bought; the worker of a level without a template does not come back.
    Restore(R"({"initialized":true,"humanLevel":2,"existCharacterInfos":[{"level":1,"targetSpotID":-1},)"
            R"({"level":0,"targetSpotID":-1},{"level":5,"targetSpotID":-1}]})");
    // Level 1 is worth 2 and level 0 is worth 1, so 3 workers' worth against 2 bought leaves 1
    // over. Counting the lost level 5 worker would make this number far too high.
    EXPECT_EQ(main->gameStat.restoredWorkerSurplus, 1);
    Tamsel::EntityManager& entities = *main->masterSystem->entityManager;
    EXPECT_EQ(WorldInvariants::Check(main->gameStat, entities, nullptr), std::nullopt);

    // One worker too many: a purchase would have counted it.
    Entity* extra = main->masterSystem->gameFunction->onSpawnEntityFromPool(resources.characterPrefabs[0]);
    // The event puts the new worker on the live list. The worth is then 4, while 2 bought plus the
    // surplus of 1 still expects 3.
    Events().onSpawnedEntity.Invoke(extra);
    const auto broken = WorldInvariants::Check(main->gameStat, entities, nullptr);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("worth 4, expected 3"), std::string::npos) << *broken;
    // Counting the purchase raises the expected worth to 4, so the same world holds again.
    ++Singleton::instance->saveData.humanLevel;
    EXPECT_EQ(WorldInvariants::Check(main->gameStat, entities, nullptr), std::nullopt);
}

// Records made by hand to break the game, each restored into the same level: spot 7 locked as a
// whole, spot 8 locked as a whole too, spot 9 open, building spot 5 with two building templates.
struct Crafted {
    // Serves as the label in failure messages and, rewritten by the generator at the end, as part
    // of the test's name. It therefore has to be different for each record.
    const char* what;
    std::string record;
    std::int64_t money;
    int incomeLevel;
    std::vector<int> workerSpots; // each restored worker's spot ID, -1 on the merge area
    // Null means that the building is not checked.
    const char* building;         // at spot 5
};

// GoogleTest finds this by argument lookup and prints the label in place of the bytes of the
// struct.
void PrintTo(const Crafted& c, std::ostream* os) {
    *os << c.what;
}

class CraftedRecord : public WorldRestore, public ::testing::WithParamInterface<Crafted> {};

TEST_P(CraftedRecord, RestoresAPlayableWorld) {
    const Crafted& c = GetParam();
    WholeLockedSpot(7);
    WholeLockedSpot(8);
    Spot(9, {false, false});
    BuildSpot(5, 0, {});
    resources.buildingPrefabs = {BuildingTemplate("B0", {1}), BuildingTemplate("B1", {1})};
    // Started before Restore, so that the warnings logged while the record is loaded are caught.
    platform::LogCapture log;
    Restore(c.record);

    EXPECT_EQ(Singleton::instance->saveData.money, c.money);
    EXPECT_EQ(main->gameStat.currentMoney, c.money);
    EXPECT_EQ(Singleton::instance->saveData.incomeLevel, c.incomeLevel);
    std::vector<int> spots;
    for (CharacterComponent* ch : Workers()) {
        // A worker that is neither on the merge area nor at a spot gives -99, which no expected
        // list contains, so a stray worker fails the comparison.
        if (OnMergeArea(ch))
            spots.push_back(-1);
        else
            spots.push_back(ch->currentWorkSpot ? ch->currentWorkSpot->ID : -99);
    }
    EXPECT_EQ(spots, c.workerSpots);
    BuildSpotComponent* build = nullptr;
    // The level has one building spot, so the loop finds a single group and needs no test for the
    // right one.
    main->masterSystem->entityManager->Foreach<BuildingSpotGroup>(
        [&](BuildingSpotGroup& g) { build = g.data2; });
    ASSERT_NE(build, nullptr);
    if (c.building) {
        ASSERT_NE(build->currentBuilding, nullptr);
        EXPECT_EQ(build->currentBuilding->owner->gameObject->name, c.building);
    }
    // Checked for all the records, though it matters for the one with the int64 minimum: no
    // warning may contain that number.
    EXPECT_FALSE(log.Contains(platform::LogLevel::Warning, "-9223372036854775808"));
}

// After the record come the money, the income level, the workers' places and the building.
// Negative amounts are expected as 0. A dropped lock value leaves the scene's lock closed, so its
// worker goes to the merge area. The worker with the text "0" as its level is dropped, which
// leaves one at spot 9. The level 2147483647 is odd, so with two templates it picks B1.
const Crafted craftedRecords[] = {
    {"income and money below 0", R"({"initialized":true,"money":-5,"incomeLevel":-3})", 0, 0, {}, nullptr},
    {"money at the int64 minimum",
     R"({"initialized":true,"money":-9223372036854775808,"incomeLevel":2})",
     0,
     2,
     {},
     nullptr},
    {"workers saved on a spot locked as a whole",
     R"({"initialized":true,"money":10,"workingSpotLockData":{"elements":[{"key":7,"value":true}]},)"
     R"("existCharacterInfos":[{"level":0,"targetSpotID":7},{"level":1,"targetSpotID":9},{"level":1,"targetSpotID":8}]})",
     10,
     0,
     {-1, 9, -1},
     nullptr},
    {"a worker on a whole-locked spot the record opens",
     R"({"initialized":true,"money":10,"workingSpotLockData":{"elements":[{"key":8,"value":false}]},)"
     R"("existCharacterInfos":[{"level":1,"targetSpotID":8}]})",
     10,
     0,
     {8},
     nullptr},
    {"a lock value 1 instead of false",
     R"({"initialized":true,"money":10,"workingSpotLockData":{"elements":[{"key":7,"value":1},{"key":8,"value":false}]},)"
     R"("existCharacterInfos":[{"level":0,"targetSpotID":7},{"level":0,"targetSpotID":8}]})",
     10,
     0,
     {-1, 8},
     nullptr},
    {"a worker entry of the wrong type",
     R"({"initialized":true,"money":10,"existCharacterInfos":[{"level":"0","targetSpotID":9},{"level":0,"targetSpotID":9}]})",
     10,
     0,
     {9},
     nullptr},
    {"a building level at the int maximum",
     R"({"initialized":true,"money":10,"buildingLevel":{"elements":[{"key":5,"value":2147483647}]}})",
     10,
     0,
     {},
     "B1"},
};

INSTANTIATE_TEST_SUITE_P(Records, CraftedRecord, ::testing::ValuesIn(craftedRecords),
                         [](const ::testing::TestParamInfo<Crafted>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique. Each word is therefore joined with a
                             // capital: "a lock value 1 instead of false" becomes
                             // ALockValue1InsteadOfFalse.
                             std::string name;
                             bool word = true;
                             for (const char* p = info.param.what; *p; ++p) {
                                 // The character functions are undefined for negative values,
                                 // which a plain char can have, hence the cast.
                                 const auto c = static_cast<unsigned char>(*p);
                                 if (std::isalnum(c)) name += static_cast<char>(word ? std::toupper(c) : c);
                                 // Anything that is neither letter nor digit is left out and makes
                                 // the next character begin a word.
                                 word = !std::isalnum(c);
                             }
                             return name;
                         });

} // namespace
