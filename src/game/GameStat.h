#pragma once

#include "core/EntityComponent.h"
#include "game/Area.h"
#include "game/Level.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class CharacterComponent;
class MaterialComponent;
class ResourcesData;
struct SaveData;
enum class MaterialType : int;
class EffectSpawnUI;
class GamePlayUI;
class UpgradeButton;
class UpgradeData;
class UpgradeUI;
enum class TutorialState : int;
enum class UpgradeType : int;
class WorkSpotComponent;
struct CharacterWorkingSpot;

// The scene's shared state and tuning, one instance handed to every system. Scene references and
// numbers are designer data (the listed fields); the rest is run-time state.
class GameStat {
public:
    platform::Camera* mainCamera = nullptr;
    platform::Transform* mainCameraTransform = nullptr;
    std::vector<Level*> levels; // level templates; index = saved level number
    Level* currentLevel = nullptr;
    std::int64_t currentMoney = 0;
    Area* currentArea = nullptr;
    bool isOperatable = true;
    bool isTouchingCharacter = false;
    float incomeUpInterval = 0.1f;
    UpgradeData* addHumanData = nullptr;
    UpgradeData* incomeUpData = nullptr;
    UpgradeData* rodEnhanceData = nullptr;
    Tamsel::EntityComponent* mergeAreaComponent = nullptr;
    platform::Collider* mergeAreaCollider = nullptr;
    Tamsel::Entity* mergeAreaEntity = nullptr;
    float maxCastDistance = 0.0f;
    float maxBaseSpeed = 2.5f;
    float speedUpInterval = 0.05f;
    float speedDownInterval = 0.5f;
    float defaultBaseSpeed = 1.0f;
    float currentBaseSpeed = 1.0f;
    platform::LayerMask touchableLayerMask;
    platform::LayerMask putableLayerMask;
    std::vector<CharacterComponent*> characterComponents; // live workers in spawn order
    std::int64_t restoredWorkerSurplus = 0; // restored workers' value less humanLevel (WorldInvariants)
    float materialReproducingPeriod = 1.0f;
    Tamsel::EntityComponent* moneyEffectPrefab = nullptr;
    Tamsel::EntityComponent* mergeEffectPrefab = nullptr;
    Tamsel::EntityComponent* bonusIncomeEffectPrefab = nullptr;
    float tapEffectSpeedPower = 1.0f;
    std::vector<std::string> numberUnits;
    GamePlayUI* gamePlayUI = nullptr;
    UpgradeUI* upgradeUI = nullptr;
    EffectSpawnUI* effectSpawnUI = nullptr;
    std::string sb; // scratch buffer of the number texts
    TutorialState currentTutorial = {};

    // The data asset and the saved record in memory, handed in by whoever builds the game (the
    // shell from its process-wide holder, a test from its own); null when there is none. Not
    // content: systems read them from here, never from a global.
    ResourcesData* resourceData = nullptr;
    SaveData* saveData = nullptr;
    // Says the saved record changed; the shell commits it (at most once a frame). Unset: nothing.
    std::function<void()> onSaveRecord;
    void SaveRecord() {
        if (onSaveRecord) onSaveRecord();
    }

    // Drops the height of a position.
    static constexpr glm::vec3 xz{1.0f, 0.0f, 1.0f};

    // Money text: up to numberUnits.size() - 1 divisions by 1000, each naming the next suffix
    // (the first entry is thousands; the last is never shown). With a suffix, one decimal digit.
    // Without one, the int form gives the shortest text (100 -> "100"), the others one decimal
    // digit (100 -> "100.0"). Reuses sb.
    std::string ConvertNumberTextUnit(int number);
    std::string ConvertNumberTextUnit(std::int64_t number);
    std::string ConvertNumberTextUnit(float number);

    // The index of the last material of `type` (scanning from the end), or -1.
    static int GetMaterialIndexForMaterialType(const std::vector<MaterialComponent*>& materials,
                                               MaterialType type);
    // The first button of that kind in upgradeUI's list, or null.
    UpgradeButton* GetUpgradeButton(UpgradeType upgradeType);
    // The merge area: a random point of its collider's footprint around the entity's position, and
    // that position itself, both at height 0.
    glm::vec3 GetRandomPositionOnMergeSpot();
    glm::vec3 GetMiddlePositionOnMergeSpot();
    // Two characters of one kind with a next level stand free on the merge area. Walks every worker.
    bool CheckIsMergeAble();
    // The work spot's slots, in list order: the first free unlocked one, the one `ch` is in, the
    // worker of ch's kind that is not in a scripted move; none when there is no such slot.
    CharacterWorkingSpot* GetFreeWorkSpot(CharacterComponent* ch, WorkSpotComponent* ws);
    CharacterWorkingSpot* GetExistWorkSpot(CharacterComponent* ch, WorkSpotComponent* ws);
    CharacterComponent* GetSameTypeWorkingCharacter(CharacterComponent* characterComponent,
                                                    WorkSpotComponent* workSpotComponent);
    // Every slot has a worker (an empty locked slot counts as free); true for no slots.
    bool IsCheckWorkSpotFull(WorkSpotComponent* workSpotComponent);
    // Content must fill these: a null level cannot be played.
    static constexpr const char* requiredReferences[] = {"levels"};

    template <class V>
    void Fields(V& v) {
        v("mainCamera", mainCamera);
        v("mainCameraTransform", mainCameraTransform);
        v("levels", levels);
        v("currentMoney", currentMoney);
        v("isOperatable", isOperatable);
        v("isTouchingCharacter", isTouchingCharacter);
        v("incomeUpInterval", incomeUpInterval);
        v("addHumanData", addHumanData);
        v("incomeUpData", incomeUpData);
        v("rodEnhanceData", rodEnhanceData);
        v("mergeAreaComponent", mergeAreaComponent);
        v("mergeAreaCollider", mergeAreaCollider);
        v("maxCastDistance", maxCastDistance);
        v("maxBaseSpeed", maxBaseSpeed);
        v("speedUpInterval", speedUpInterval);
        v("speedDownInterval", speedDownInterval);
        v("defaultBaseSpeed", defaultBaseSpeed);
        v("currentBaseSpeed", currentBaseSpeed);
        v("touchableLayerMask", touchableLayerMask);
        v("putableLayerMask", putableLayerMask);
        v("materialReproducingPeriod", materialReproducingPeriod);
        v("moneyEffectPrefab", moneyEffectPrefab);
        v("mergeEffectPrefab", mergeEffectPrefab);
        v("bonusIncomeEffectPrefab", bonusIncomeEffectPrefab);
        v("tapEffectSpeedPower", tapEffectSpeedPower);
        v("numberUnits", numberUnits);
        v("gamePlayUI", gamePlayUI);
        v("upgradeUI", upgradeUI);
        v("effectSpawnUI", effectSpawnUI);
    }
};
