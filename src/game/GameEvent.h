#pragma once

#include "platform/physics/RaycastHit.h"
#include "runtime/Event.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

// Opaque: handlers see the enums' full declarations through their own includes.
enum class HapticsType : int;
enum class MaterialType : int;
enum class UpgradeType : int;

class Area;
class BuildingSpotGroup;
class CharacterComponent;
class MaterialComponent;
class Stage;
class StockSpotComponent;
class WorkSpotComponent;
struct CharacterWorkingSpot;
struct StockSpotPerMaterialType;

namespace platform {
class MeshRenderer;
class Routine;
class SceneObject;
} // namespace platform

namespace Tamsel {

class Entity;

// The event hub: systems never call each other, they raise and handle these. Handlers run in
// subscription order: the entity manager, then the systems in registration order, then the shell.
// Screen points are pixels with z = 0; other points are world positions.
class GameEvent {
public:
    Event<Entity*, glm::vec3, platform::RaycastHit> onOneTouchEntityBegin;
    Event<Entity*, glm::vec3, platform::RaycastHit> onOneTouchEntityEnded; // entity may be null
    Event<CharacterComponent*, glm::vec3> onCharacterPutMergeArea;
    Event<CharacterComponent*, CharacterComponent*> onCharacterPutFreeOtherCharacter;
    Event<CharacterComponent*, CharacterComponent*, CharacterWorkingSpot*>
        onCharacterPutWorkingOtherCharacter;
    Event<CharacterComponent*, WorkSpotComponent*, CharacterWorkingSpot*> onCharacterPutFreeWorkSpot;
    Event<CharacterComponent*, CharacterComponent*, CharacterWorkingSpot*> onCharacterPutFullWorkingSpot;
    Event<> onChangedCharactersCondition;
    Event<CharacterComponent*> onGroundedSpawnCharacter;
    Event<> onCharacterMerged;
    Event<> onCharacterPlacedFishingSpot;
    Event<> onStartBoost;
    Event<CharacterComponent*, WorkSpotComponent*, CharacterWorkingSpot*> onStartWorking;
    Event<CharacterComponent*, WorkSpotComponent*, CharacterWorkingSpot*> onFinishWorking;
    // The new worker, the old one, the spot and the slot.
    Event<CharacterComponent*, CharacterComponent*, WorkSpotComponent*, CharacterWorkingSpot*>
        onAlternateWorking;
    Event<int> onUnlockObjectByMoney;
    Event<> onFluctuateMoney;
    Event<> onFinishedTutorial;
    Event<Stage*> onVisitedStage;
    Event<Area*> onStartAreaMovement;
    Event<Area*> onFinishedAreaMovement;
    Event<> onUnlockObject;
    Event<const std::vector<UpgradeType>&, bool> onForceInteractiveButton;
    Event<> onAddCharacterButtonPushed;
    Event<> onIncomeUpButtonPushed;
    Event<> onMergeCharacterButtonPushed;
    Event<> onGameCleared;
    Event<> onGameOvered;
    Event<Entity*> onSpawnedEntity;
    Event<Entity*> onRemovedEntity;
    Event<> onFinishedPreload;
    Event<platform::SceneObject*> onRemoveGameObject;
    Event<platform::MeshRenderer*> onUpdateInstancingDeltaTime;
    Event<const std::vector<platform::MeshRenderer*>&, int> onPlayInstancingAnimation;
    Event<float> onChangeSoundFXVolume;
    Event<float> onChangeBGMVolume;
    Event<float> onChangeAmbientSoundVolume;
    Event<bool> onEnableTounch;
    Event<glm::vec3> onOneTouchBegin;
    Event<glm::vec3> onOneTouchMove;
    Event<glm::vec3> onOneTouchStayed;
    Event<glm::vec3> onOneTouchEnded;
    Event<glm::vec3> onDoubleTouch;
    Event<glm::vec3> onLongTouchBegin;
    Event<glm::vec3> onOneTouchCanceled;
    Event<HapticsType> onVribrate;
    Event<StockSpotComponent*, StockSpotPerMaterialType*> onPopStockMaterial;
    Event<BuildingSpotGroup*> onUpdateBuildingCondition;
    Event<> onClearBuilding;
    Event<> onBuildingLevelUp;
    Event<glm::vec3> onOneTouchEmptyBegin;
    Event<glm::vec3> onOneTouchEmptyMoved;
    Event<int, glm::vec3> onGetMoney;
    Event<std::int64_t> onMoneyGetAnimation;
    Event<Entity*, MaterialComponent*> onSpawnMaterial; // the stock spot's entity
    Event<Entity*, MaterialType> onFullStock;           // the stock spot's entity
    Event<Entity*, MaterialType> onVacantStock;         // the stock spot's entity
    // The handler takes the routine over by moving from it.
    Event<platform::Routine&> onTweenActivate;
    Event<> onTweenReset;
    // A tap on a lock or an upgrade the player cannot have now (too dear, or no room).
    Event<> onRefusedPurchase;
};

} // namespace Tamsel
