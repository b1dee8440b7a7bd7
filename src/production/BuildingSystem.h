#pragma once

#include "platform/animation/Animator.h"
#include "platform/math/Math.h"
#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

class BuildingComponent;
class BuildingSpotGroup;
class CharacterComponent;
class WorkSpotComponent;
struct BuildingConditionsPerMaterialType;
struct CharacterWorkingSpot;
enum class MaterialType : int;

namespace Tamsel {
class Entity;
}

// Builders at building spots: each builder's work reaching the spot's build power takes one
// material from the spot's stock and completes the next missing part of that type. A building
// whose parts all stand is celebrated for five seconds and replaced by the next template.
// A part is complete exactly when its scene object is active; the saved conditions follow that.
class BuildingSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr float clearPeriod = 5.0f;
    static constexpr std::int64_t clearMoney = 1000000; // the reward when the spot had no building
    static constexpr int buildHash = platform::Animator::StringToHash("Building");

    const glm::vec3 toolUsePosition{-0.075f, -0.079f, -0.106f};
    const glm::quat toolUseRotation = platform::Euler(0.0f, 0.0f, 30.0f);
    const glm::vec3 toolInitPosition{-0.075f, -0.079f, -0.106f};
    const glm::quat toolInitRotation = platform::Euler(-90.0f, 180.0f, 0.0f);

    void SetupEvents() override;
    // Applies the saved conditions to every spot's building; runs after the world restorer has
    // spawned the saved buildings.
    void OnLoaded() override;
    void OnUpdate(float deltaTime) override;

    void OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws, CharacterWorkingSpot* chws);
    void OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2, WorkSpotComponent* ws,
                            CharacterWorkingSpot* chws);
    // The builders' stroke callback: finds the builder, nothing more (building runs on power).
    CharacterComponent* OnAnimationEventInvoke(Tamsel::Entity* entity);

    // Without a saved entry under ID, records the building's shape with every part false (the
    // parts keep the template's flags); otherwise applies the entry (ApplyBuildingConditions) and
    // rewrites it as the building's true shape. Changes the in-memory record only.
    void SetupBuilding(BuildingComponent* building, int ID);

    // Saved conditions applied by position: entry a, part b of the building takes saved list a,
    // value b. A part without a saved value keeps its state; saved values beyond the building's
    // entries or parts are ignored (the material type of an entry is not consulted). For the
    // world restorer as well as SetupBuilding; never reads past either list.
    static void ApplyBuildingConditions(BuildingComponent* building,
                                        const std::vector<BuildingConditionsPerMaterialType>& saved);
    // The building's true shape as saved conditions: one record per entry, in order, one bool
    // per part (true when the part is active). What a save of the spot writes.
    static std::vector<BuildingConditionsPerMaterialType>
    ReadBuildingConditions(const BuildingComponent* building);

    void CountUpBuildingPower(BuildingSpotGroup& group, float deltaTime);
    bool PopStockMaterial(BuildingSpotGroup& group);
    bool CheckBuildingLevelUp(BuildingSpotGroup& group, MaterialType materialType);
    bool CheckBuildingIsClear(BuildingSpotGroup& group);
    void ResetBuilding(BuildingSpotGroup& group);
    void CharacterAnimateOnWorkingSpot(BuildingSpotGroup& group, int hash);
    void ActivateClearEffect(BuildingSpotGroup& group, bool activate);
    // The celebration and the change to the next building; group instances never move.
    platform::Routine BuildingClearIE(BuildingSpotGroup* group);

private:
    void Iterate(BuildingSpotGroup& group, float deltaTime);
};
