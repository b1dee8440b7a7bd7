/*
 * Carries the game from a bare scene to running play, then keeps the save record in step with the
 * world. Start launches a coroutine that waits for Singleton, builds the systems around gameStat,
 * copies a level template into the scene and restores the record onto it; the updater is enabled
 * last. From then on, game events call the Save handlers, which rewrite parts of Singleton's
 * saveData from live entities and store it. The order of the steps matters, because each relies on
 * objects made by the one before. A failed check records startupError, requests exit and leaves
 * the updater disabled.
 */
#include "shell/GameMain.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterControlSystem.h"
#include "characters/CharacterSystem.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "economy/AwayEarningsSystem.h"
#include "economy/FirstMinuteHint.h"
#include "economy/GameRuleSystem.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/ObjectLockSystem.h"
#include "economy/SettingsSystem.h"
#include "economy/UpgradeSystem.h"
#include "input/CameraMovementSystem.h"
#include "input/TouchSystem.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Template.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/BuildingSystem.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialCarryingSystem.h"
#include "production/MaterialCreatingSystem.h"
#include "production/ProductionContentCheck.h"
#include "production/StockSpotSystem.h"
#include "runtime/GameMainUpdater.h"
#include "services/GameSounds.h"
#include "services/HapticsSystem.h"
#include "services/LifeTimeSystem.h"
#include "services/PoolSystem.h"
#include "services/SoundSystem.h"
#include "services/TweenSystem.h"
#include "shell/FadeLayer.h"
#include "shell/Singleton.h"
#include "shell/WorldRestore.h"

#include <algorithm>
#include <cstdio>

GameMain::~GameMain() {
    // The hook holds a raw pointer to a system this object owns, so it must not outlive it. The
    // owner test leaves the hook alone if another GameMain has installed its own in the meantime.
    if (Singleton::instance && Singleton::instance->beforeLeavingOwner == this) {
        Singleton::instance->beforeLeaving = nullptr;
        Singleton::instance->beforeLeavingOwner = nullptr;
    }
}

void GameMain::Awake() {
    updater = gameObject->AddBehaviour<Tamsel::GameMainUpdater>();
    // Stays off until FinishedLoading has handed over the master system, which does not exist yet.
    updater->enabled = false;
    if (fadeLayer) fadeLayer->ForceOverlay();
}

void GameMain::Start() {
    platform::StartRoutine(StartRoutine());
}

platform::Routine GameMain::StartRoutine() {
    co_await Singleton::Init();
    Singleton* single = Singleton::instance.get();
    if (!single->resourceData) {
        Fail("the data asset \"" + std::string(Singleton::ResourceDataPath) +
             "\" could not be loaded: " + single->resourceError);
        co_return;
    }
    if (gameStat.levels.empty()) {
        Fail("the scene has no level: GameMain.gameStat.levels is empty");
        co_return;
    }
    // The systems get the data asset and the record through the shared state, not the global.
    gameStat.resourceData = single->resourceData;
    // A pointer, not a copy: what the systems change through gameStat is the same record that
    // Singleton::Save stores.
    gameStat.saveData = &single->saveData;
    gameStat.onSaveRecord = [] {
        if (Singleton::instance) Singleton::instance->Save();
    };
    // SetupEvents needs the gameEvent of the master system, and SetupLevel announces its entities
    // through it, so neither can move ahead of this call.
    SetupMasterSystem();
    SetupEvents();
    SetupLevel();
    // SetupLevel returns nothing and reports problems through startupError, so it is tested here
    // before the record is touched.
    if (!startupError.empty() || !CheckCarriersCanWalk()) co_return;
    LoadSaveData();
    masterSystem->OnLoaded();
    if (fadeLayer) co_await fadeLayer->FadeIn(fadePeriod);
    FinishedLoading();
}

// Only records, logs and requests exit; control returns to the caller, which has to stop by
// itself. With several failures each is logged, and startupError keeps the last.
void GameMain::Fail(const std::string& message) {
    startupError = message;
    platform::Log::Error(message);
    if (platform::Engine::current) platform::Engine::current->Quit(1);
}

void GameMain::SetupMasterSystem() {
    // The order of this list is also the order in which systems hear events, so a new system that
    // acts on events belongs before SoundSystem.
    std::vector<std::unique_ptr<Tamsel::AGameSystem>> systems;
    systems.push_back(std::make_unique<TouchSystem>());
    systems.push_back(std::make_unique<PoolSystem>());
    systems.push_back(std::make_unique<HapticsSystem>());
    systems.push_back(std::make_unique<LifeTimeSystem>());
    systems.push_back(std::make_unique<TweenSystem>());
    systems.push_back(std::make_unique<GameRuleSystem>());
    systems.push_back(std::make_unique<CharacterSystem>());
    systems.push_back(std::make_unique<CharacterControlSystem>());
    systems.push_back(std::make_unique<MaterialCreatingSystem>());
    systems.push_back(std::make_unique<MaterialCarryingSystem>());
    systems.push_back(std::make_unique<StockSpotSystem>());
    systems.push_back(std::make_unique<BuildingSystem>());
    systems.push_back(std::make_unique<CameraMovementSystem>());
    systems.push_back(std::make_unique<ObjectLockSystem>());
    systems.push_back(std::make_unique<UpgradeSystem>());
    // Kept in a local first because the leaving hook needs its address; moving the unique_ptr into
    // the list later does not move the system itself.
    auto away = AwayEarningsSystem::WithPanelIn(*gameObject->scene, Singleton::clock);
    if (Singleton::instance) {
        Singleton::instance->beforeLeaving = [earnings = away.get()] { earnings->Take(); };
        Singleton::instance->beforeLeavingOwner = this;
    }
    systems.push_back(std::move(away));
    systems.push_back(SettingsSystem::In(*gameObject->scene));
    systems.push_back(FirstMinuteHint::In(*gameObject->scene));
    // Last: it only listens, and hears each event after the systems that act on it.
    systems.push_back(SoundSystem::WithPlayersIn(*gameObject->scene, GameSounds::Synthesised()));
    // The master system gets the address of gameStat, so later changes to its fields, such as
    // currentLevel, need no second hand-over.
    masterSystem = std::make_unique<Tamsel::MasterSystem>(&gameStat, std::move(systems), gameObject->scene);
}

void GameMain::SetupEvents() {
    Tamsel::GameEvent& events = *masterSystem->gameEvent;
    events.onChangedCharactersCondition += [this]() { SaveExistCharacter(); };
    events.onUnlockObject += [this]() { SaveWorkingSpotLockData(); };
    events.onUpdateBuildingCondition += [this](BuildingSpotGroup* group) { SaveBuildingCondition(group); };
    events.onBuildingLevelUp += [this]() { SaveBuildingLevel(); };
}

void GameMain::SetupLevel() {
    if (gameStat.mergeAreaComponent) gameStat.mergeAreaEntity = gameStat.mergeAreaComponent->ToEntity();

    const int count = static_cast<int>(gameStat.levels.size());
    // StartRoutine has already refused an empty level list, so the random range below has at least
    // one value. With three levels, a stored 0 to 2 is used as it is, while 3 or -1 leads to a
    // draw; the drawn index stays local and is not written to the record here.
    int index = Singleton::instance->saveData.level;
    // A stored level the templates do not have (also a negative one) starts a random existing level.
    if (index < 0 || index >= count) index = platform::Random::Range(0, count);

    Level* level = gameStat.levels[static_cast<size_t>(index)];
    // The entries of levels serve as templates. From here on the code works with the copy, so
    // currentLevel and currentArea must come from it and not from the template.
    platform::SceneObject* copy = platform::Instantiate(*level->gameObject, *gameObject->scene);
    gameStat.currentLevel = copy->GetBehaviour<Level>();

    Tamsel::GameEvent& events = *masterSystem->gameEvent;
    for (Tamsel::EntityComponent* ec : gameStat.currentLevel->levelEntities) {
        if (!ec) continue;
        events.onSpawnedEntity.Invoke(ec->ToEntity());
    }
    gameStat.currentArea = gameStat.currentLevel->initArea;

    // The loop does not stop at the first problem, so one run logs the complete list.
    for (const std::string& problem :
         ValidateProductionContent(*masterSystem->entityManager, Singleton::instance->resourceData))
        Fail(problem);
}

// Carriers walk on the scene's navigation mesh: a level with carrying posts needs ground.
bool GameMain::CheckCarriersCanWalk() {
    bool carriers = false;
    // A group counts as carrying only if its data2 is present; one such group is enough to require
    // a walkable surface, and a level with none passes without one.
    masterSystem->entityManager->Foreach<MaterialCarryingSpotGroup>(
        [&](MaterialCarryingSpotGroup& group) { carriers |= group.data2 != nullptr; });
    platform::Scene& scene = *gameObject->scene;
    if (!carriers || platform::Navigation::HasWalkableSurface(scene)) return true;
    Fail("scene \"" + scene.name +
         "\": the level has carrying posts but no walkable surface (no collider on the layer \"" +
         platform::NavMeshSettings{}.walkableLayerName + "\")");
    return false;
}

// A first run seeds the lock and level tables from the freshly built level and saves them, then
// takes the same restore path as any later run. Locks are restored before workers because placing
// a worker on a work spot needs a free unlocked slot.
void GameMain::LoadSaveData() {
    Singleton& single = *Singleton::instance;
    if (!single.saveData.initialized) {
        InitializeWorkingSpotLockData();
        InitializeBuildingLevel();
        single.saveData.initialized = true;
        single.Save();
    }
    gameStat.currentMoney = single.saveData.money;
    LoadWorkSpot();
    LoadBuilding();
    LoadWorkingSpotLockData();
    LoadExistCharacters();
}

void GameMain::InitializeWorkingSpotLockData() {
    auto& table = Singleton::instance->saveData.workingSpotLockData;
    // Add never looks for an existing key and lookups return the first match, so an old entry left
    // here would hide the new one.
    table.Clear();
    masterSystem->entityManager->Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        // The key is the ID of the work spot behind the lock, and true means locked. Locks without
        // a target spot get no entry.
        if (WorkSpotComponent* ws = LockTargetSpot(&group)) table.Add(ws->ID, group.data1->isLock);
    });
}

void GameMain::InitializeBuildingLevel() {
    auto& table = Singleton::instance->saveData.buildingLevel;
    table.Clear();
    masterSystem->entityManager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& group) {
        // Groups without data2 have no level to store and are left out of the table.
        if (group.data2) table.Add(group.data1->ID, group.data2->level);
    });
}

void GameMain::FinishedLoading() {
    // Set before enabling, so that the updater has its master system by its first update.
    updater->masterSystem = masterSystem.get();
    updater->enabled = true;
    loaded = true;
    Singleton::instance->playing = true;
}

void GameMain::Reload() {
    platform::StartRoutine(ReloadRoutine());
}

platform::Routine GameMain::ReloadRoutine() {
    // Awaited so that the scene is replaced only once the overlay is opaque; without a fade layer
    // the reload goes straight on.
    if (fadeLayer) co_await fadeLayer->FadeOut(fadePeriod);
    // Behind the faded screen: the record is on disk before the scene goes.
    Singleton::WaitForSaves();
    platform::Engine::current->LoadScene(sceneName);
}

void GameMain::SaveExistCharacter() {
    Singleton& single = *Singleton::instance;
    std::vector<ExistCharacterInfo>& infos = single.saveData.existCharacterInfos;
    // The list is rebuilt from the live workers at each call, so those that have gone drop out
    // without separate bookkeeping.
    infos.clear();
    for (CharacterComponent* ch : gameStat.characterComponents) {
        if (!ch) continue;
        // The saved level is the position of the worker's type in mergeableTypes, so reordering
        // that list changes what old records mean. The third type at work spot 7 is saved as level
        // 2 and spot 7, or as 2 and -1 without a spot. A type not in the list keeps level -1.
        int level = -1;
        if (single.resourceData) {
            const auto& types = single.resourceData->mergeableTypes;
            const auto it = std::find(types.begin(), types.end(), ch->characterType);
            if (it != types.end()) level = static_cast<int>(it - types.begin());
        }
        infos.emplace_back(level, ch->currentWorkSpot ? ch->currentWorkSpot->ID : -1);
    }
    single.Save();
}

// Uses the same keys and meaning as InitializeWorkingSpotLockData, but asks IsUnlockedForSave
// instead of reading isLock, hence the negation: an unlocked spot is stored as false.
void GameMain::SaveWorkingSpotLockData() {
    auto& table = Singleton::instance->saveData.workingSpotLockData;
    table.Clear();
    masterSystem->entityManager->Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        // A lock still animating open is already paid for: it is saved as open.
        if (WorkSpotComponent* ws = LockTargetSpot(&group))
            table.Add(ws->ID, !group.data1->IsUnlockedForSave());
    });
    Singleton::instance->Save();
}

// Unlike the other handlers, this one replaces a single building's element and leaves the rest.
// With no current building it returns early, so an element saved before stays as it was.
void GameMain::SaveBuildingCondition(BuildingSpotGroup* group) {
    if (!group || !group->data2 || !group->data2->currentBuilding) return;
    auto& conditions = Singleton::instance->saveData.buildingConditions;
    auto* element = conditions.GetElementWithKey(group->data1->ID);
    if (!element) {
        conditions.Add(group->data1->ID, {});
        // Looked up again because Add returns only a bool, and growing the list can move its
        // elements.
        element = conditions.GetElementWithKey(group->data1->ID);
    }
    element->value.clear();
    for (const BuildingPartsPerMaterialType& entry :
         group->data2->currentBuilding->buildingPartsPerMaterialType) {
        BuildingConditionsPerMaterialType saved;
        saved.materialType = entry.materialType;
        // A missing part is stored as false instead of being skipped, so positions still match the
        // template's part order: active, null, active gives true, false, true.
        for (const platform::SceneObject* part : entry.buildingParts)
            saved.materialConditions.push_back(part && part->ActiveSelf());
        element->value.push_back(std::move(saved));
    }
    Singleton::instance->Save();
}

// The event does not say which building rose, so the levels of all groups with data2 are collected
// again.
void GameMain::SaveBuildingLevel() {
    auto& table = Singleton::instance->saveData.buildingLevel;
    table.Clear();
    masterSystem->entityManager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& group) {
        if (group.data2) table.Add(group.data1->ID, group.data2->level);
    });
    Singleton::instance->Save();
}
