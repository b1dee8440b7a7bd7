#pragma once

#include "core/EntityComponent.h"
#include "economy/UpgradeData.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"
#include "runtime/Area.h"
#include "runtime/Level.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class CharacterComponent;
class EffectSpawnUI;
class GamePlayUI;
class UpgradeUI;

namespace platform {
class Camera;
class Collider;
} // namespace platform

// The scene's shared state and tuning, one instance handed to every system. Scene references and
// numbers are designer data (the listed fields); the rest is run-time state.
class GameStat {
public:
    platform::Camera* mainCamera = nullptr; // listed with the camera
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
    platform::Collider* mergeAreaCollider = nullptr; // listed with the collider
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
    float materialReproducingPeriod = 1.0f;
    Tamsel::EntityComponent* moneyEffectPrefab = nullptr;
    Tamsel::EntityComponent* mergeEffectPrefab = nullptr;
    Tamsel::EntityComponent* bonusIncomeEffectPrefab = nullptr;
    float tapEffectSpeedPower = 1.0f;
    std::vector<std::string> numberUnits;
    GamePlayUI* gamePlayUI = nullptr;       // listed with the UI
    UpgradeUI* upgradeUI = nullptr;         // listed with the UI
    EffectSpawnUI* effectSpawnUI = nullptr; // listed with the UI
    std::string sb;                         // scratch buffer of the number texts

    // Drops the height of a position.
    static constexpr glm::vec3 xz{1.0f, 0.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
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
    }
};
