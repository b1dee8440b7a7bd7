#include "shell/WorldRestore.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotGroup.h"
#include "core/EntityComponent.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/math/Random.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/BuildingSystem.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "runtime/MasterSystem.h"
#include "shell/GameMain.h"
#include "shell/Singleton.h"
#include "shell/WorldInvariants.h"

#include <algorithm>
#include <cstdint>
#include <optional>

WorkSpotComponent* LockTargetSpot(ObjectLockGroup* group) {
    ObjectLockComponent* lock = group->data1;
    Tamsel::Entity* target = nullptr;
    if (lock->isParts)
        target = lock->targetLockSpot ? lock->targetLockSpot->owner.get() : nullptr;
    else
        target = group->entity;
    return target ? target->GetComponent<WorkSpotComponent>() : nullptr;
}

bool CheckExistFishingspot(WorkSpotGroup& group, int ID) {
    return group.data1->ID == ID;
}

int BuildingTemplateIndex(int level, int count) {
    const int index = level % count;
    return index < 0 ? index + count : index;
}

namespace {

// The worker template of a saved level; none for a level the templates do not have.
Tamsel::EntityComponent* CharacterPrefab(int level) {
    const ResourcesData* data = Singleton::instance->resourceData;
    if (!data || level < 0 || level >= static_cast<int>(data->characterPrefabs.size())) return nullptr;
    return data->characterPrefabs[static_cast<size_t>(level)];
}

bool IsLockedAsAWhole(Tamsel::Entity* spot) {
    const auto* lock = spot->GetComponent<ObjectLockComponent>();
    return lock && lock->isLock;
}

} // namespace

void GameMain::LoadWorkSpot() {
    masterSystem->entityManager->Foreach<MaterialCarryingSpotGroup>([](MaterialCarryingSpotGroup& group) {
        if (!group.data2 || !group.data1->characterWorkingSpots.empty()) return;
        group.data2->carryingDatas.emplace_back();
        CharacterWorkingSpot slot;
        slot.spotTransform = group.data2->startSpot;
        group.data1->characterWorkingSpots.push_back(slot);
    });
}

void GameMain::LoadBuilding() {
    SaveData& record = Singleton::instance->saveData;
    const ResourcesData* resources = Singleton::instance->resourceData;
    Tamsel::GameEvent& events = *masterSystem->gameEvent;
    masterSystem->entityManager->Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& group) {
        BuildSpotComponent* spot = group.data2;
        if (!spot) return;
        const auto* stored = record.buildingLevel.GetElementWithKey(group.data1->ID);
        if (!stored) return;
        spot->level = stored->value;
        // Without a usable template the spot keeps the building the scene gave it.
        Tamsel::EntityComponent* prefab = spot->BuildingPrefabAt(spot->level, resources);
        if (!prefab) return;
        Tamsel::Entity* entity = masterSystem->gameFunction->onSpawnEntityFromPool(prefab);
        BuildingComponent* building = entity ? entity->GetComponent<BuildingComponent>() : nullptr;
        if (!building) return;
        spot->currentBuilding = building;
        if (spot->buildingTransform) entity->transform->SetPosition(spot->buildingTransform->GetPosition());
        if (const auto* conditions = record.buildingConditions.GetElementWithKey(group.data1->ID))
            BuildingSystem::ApplyBuildingConditions(building, conditions->value);
        events.onSpawnedEntity.Invoke(entity);
    });
}

void GameMain::LoadWorkingSpotLockData() {
    const auto& table = Singleton::instance->saveData.workingSpotLockData;
    masterSystem->entityManager->Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        WorkSpotComponent* ws = LockTargetSpot(&group);
        if (!ws) return;
        // The first entry of a spot decides; a spot without one keeps its scene state.
        const auto* stored = table.GetElementWithKey(ws->ID);
        if (!stored) return;
        ObjectLockComponent* lock = group.data1;
        lock->isLock = stored->value;
        if (lock->isParts && !stored->value)
            for (CharacterWorkingSpot& slot : ws->characterWorkingSpots)
                slot.isLock = false;
    });
}

void GameMain::LoadExistCharacters() {
    // A copy: a handler that saves the workers while they are restored must not cut this walk short.
    const std::vector<ExistCharacterInfo> infos = Singleton::instance->saveData.existCharacterInfos;
    for (const ExistCharacterInfo& info : infos)
        SetupCharacter(info);
    // From here on every worker comes from a purchase or a merge; the invariant check holds the
    // live workers to the purchases counted, less what this world started with beyond them.
    const ResourcesData* data = Singleton::instance->resourceData;
    const std::optional<std::int64_t> value =
        data ? WorldInvariants::WorkerValue(gameStat.characterComponents, data->mergeableTypes)
             : std::nullopt;
    gameStat.restoredWorkerSurplus = value ? *value - Singleton::instance->saveData.humanLevel : 0;
}

void GameMain::SetupCharacter(const ExistCharacterInfo& info) {
    // A level without a template (-1, or content with fewer workers than the record) is not
    // restored; the next save of the workers leaves it out.
    if (!CharacterPrefab(info.level)) return;
    if (info.targetSpotID < 0) {
        PlaceCharacterOnMergeArea(info.level);
        return;
    }
    Tamsel::Entity* found = masterSystem->entityManager->GetEntityToValue<WorkSpotGroup>(
        CheckExistFishingspot, info.targetSpotID);
    // A spot locked as a whole takes nobody, as a drop there is refused.
    if (found && !IsLockedAsAWhole(found) &&
        PlaceCharacterOnWorkSpot(info.level, found->GetComponent<WorkSpotComponent>()))
        return;
    // Its work spot is gone, locked or full: the worker waits on the merge area rather than being lost.
    PlaceCharacterOnMergeArea(info.level);
}

void GameMain::PlaceCharacterOnMergeArea(int level) {
    Tamsel::Entity* area = gameStat.mergeAreaEntity;
    if (!area) return;
    Tamsel::Entity* entity = masterSystem->gameFunction->onSpawnEntityFromPool(CharacterPrefab(level));
    CharacterComponent* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    if (!ch) return;
    entity->transform->SetParent(area->transform, false);
    const glm::vec3 p = gameStat.GetRandomPositionOnMergeSpot();
    entity->transform->SetPosition({p.x, p.y + area->transform->GetPosition().y, p.z});
    const float heading = platform::Random::Range(-180.0f, 180.0f);
    entity->transform->SetRotation(glm::angleAxis(glm::radians(heading), glm::vec3(0.0f, 1.0f, 0.0f)));
    ch->currentState = CharacterState::Free;
    Tamsel::GameEvent& events = *masterSystem->gameEvent;
    events.onSpawnedEntity.Invoke(entity);
}

bool GameMain::PlaceCharacterOnWorkSpot(int level, WorkSpotComponent* targetSpot) {
    CharacterWorkingSpot* slot = targetSpot ? gameStat.GetFreeWorkSpot(nullptr, targetSpot) : nullptr;
    if (!slot) return false;
    Tamsel::Entity* entity = masterSystem->gameFunction->onSpawnEntityFromPool(CharacterPrefab(level));
    CharacterComponent* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    if (!ch) return true;
    if (slot->spotTransform)
        entity->transform->SetPositionAndRotation(slot->spotTransform->GetPosition(),
                                                  slot->spotTransform->GetRotation());
    ch->currentState = CharacterState::Work;
    Tamsel::GameEvent& events = *masterSystem->gameEvent;
    events.onSpawnedEntity.Invoke(entity);
    // The production system of the spot seats the worker, so the next one takes the next slot.
    events.onStartWorking.Invoke(ch, targetSpot, slot);
    return true;
}
