#pragma once

// GameStat names these by pointer; its fields are read and copied with GameMain.
#include "economy/EffectSpawnUI.h"
#include "economy/GamePlayUI.h"
#include "economy/UpgradeData.h"
#include "economy/UpgradeUI.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/routines/Routine.h"
#include "platform/scene/SceneBehaviour.h"
#include "runtime/MasterSystem.h"

#include <memory>
#include <string>

class BuildingSpotGroup;
class FadeLayer;
class WorkSpotComponent;
struct ExistCharacterInfo;

namespace Tamsel {
class GameMainUpdater;
}

// Boots the game in its scene: the process-wide data, the master system with the nineteen
// systems, the save handlers, the level, the saved world, the loaded hooks and the fade-in;
// only then do per-frame updates begin.
class GameMain : public platform::SceneBehaviour {
public:
    std::unique_ptr<Tamsel::MasterSystem> masterSystem;
    Tamsel::GameMainUpdater* updater = nullptr;
    FadeLayer* fadeLayer = nullptr;
    float fadePeriod = 0.3f;
    std::string sceneName = "GameScene";
    GameStat gameStat;

    template <class V>
    void Fields(V& v) {
        v("fadeLayer", fadeLayer);
        v("fadePeriod", fadePeriod);
        v("sceneName", sceneName);
        v("gameStat", gameStat);
    }

    ~GameMain() override;

    void Awake() override;
    void Start() override;

    void SetupMasterSystem();
    void SetupEvents();
    void SetupLevel();
    void LoadSaveData();
    void FinishedLoading();
    void Reload();

    // The save handlers, subscribed after every system.
    void SaveExistCharacter();
    void SaveWorkingSpotLockData();
    void SaveBuildingCondition(BuildingSpotGroup* group);
    void SaveBuildingLevel();

    // Set when start-up could not go on; the boot reports it and exits.
    std::string startupError;
    bool IsLoaded() const { return loaded; }

private:
    bool loaded = false;

    platform::Routine StartRoutine();
    platform::Routine ReloadRoutine();
    void InitializeWorkingSpotLockData();
    void InitializeBuildingLevel();
    bool CheckCarriersCanWalk();
    void Fail(const std::string& message);

    // The steps of LoadSaveData after the money (WorldRestore.cpp).
    void LoadWorkSpot();
    void LoadBuilding();
    void LoadWorkingSpotLockData();
    void LoadExistCharacters();
    void SetupCharacter(const ExistCharacterInfo& info);
    void PlaceCharacterOnMergeArea(int level);
    // False when the spot has no free unlocked slot (nothing was spawned).
    bool PlaceCharacterOnWorkSpot(int level, WorkSpotComponent* targetSpot);
};
