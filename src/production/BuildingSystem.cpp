/*
 * Runs building spots from the builder's arrival to the celebration of a finished building. The
 * working handlers seat characters at slots and move their tools, while OnUpdate turns the speed
 * of seated builders into power. Each full charge goes through PopStockMaterial, which uses a
 * material only if CheckBuildingLevelUp finds a part for it; once no part is missing,
 * BuildingClearIE swaps in the next building over several frames. Progress lives in the active
 * flags of the parts and is mirrored into the save data under the work spot's ID. The spot's
 * isWaiting flag stops the counting during a celebration.
 */
#include "production/BuildingSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "production/WorkSlotHelpers.h"
#include "runtime/GameFunction.h"
#include "services/HapticsType.h"
#include "services/TweenSystem.h"
#include "shell/SaveData.h"

#include <limits>

using namespace production_detail;

namespace {

// Looks on the work spot's own entity. Work spots of other kinds give null, which is how the three
// working handlers below leave them alone.
BuildSpotComponent* BuildSpotOf(const WorkSpotComponent* ws) {
    return ws && ws->owner ? ws->owner->GetComponent<BuildSpotComponent>() : nullptr;
}

// The elements are a separate list from the work spot's slots and may be shorter, so an index
// outside it gives null instead of reading past the end.
BuildingElement* ElementAt(BuildSpotComponent* spot, int index) {
    if (index < 0 || static_cast<size_t>(index) >= spot->buildingElements.size()) return nullptr;
    return &spot->buildingElements[static_cast<size_t>(index)];
}

// Points into the live save data, so changes through it need no copying back; null when there is
// no save data.
SerializableDictionary<int, std::vector<BuildingConditionsPerMaterialType>>* SavedConditions(GameStat& stat) {
    return stat.saveData ? &stat.saveData->buildingConditions : nullptr;
}

} // namespace

void BuildingSystem::SetupEvents() {
    SubscribeWorkingEvents(*gameEvent, this);
}

void BuildingSystem::OnLoaded() {
    entityManager->Foreach<BuildingSpotGroup>([this](BuildingSpotGroup& group) {
        if (group.data2) SetupBuilding(group.data2->currentBuilding, group.data1->ID);
    });
}

void BuildingSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<BuildingSpotGroup>(
        [this](BuildingSpotGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void BuildingSystem::Iterate(BuildingSpotGroup& group, float deltaTime) {
    if (group.data2 && !group.data2->isWaiting) CountUpBuildingPower(group, deltaTime);
}

// ---- saved conditions ----

void BuildingSystem::ApplyBuildingConditions(BuildingComponent* building,
                                             const std::vector<BuildingConditionsPerMaterialType>& saved) {
    if (!building) return;
    auto& entries = building->buildingPartsPerMaterialType;
    const size_t entryCount = std::min(entries.size(), saved.size());
    for (size_t a = 0; a < entryCount; ++a) {
        auto& parts = entries[a].buildingParts;
        const auto& values = saved[a].materialConditions;
        const size_t partCount = std::min(parts.size(), values.size());
        for (size_t b = 0; b < partCount; ++b)
            if (parts[b]) parts[b]->SetActive(values[b]);
    }
}

std::vector<BuildingConditionsPerMaterialType>
BuildingSystem::ReadBuildingConditions(const BuildingComponent* building) {
    std::vector<BuildingConditionsPerMaterialType> conditions;
    if (!building) return conditions;
    for (const BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType) {
        BuildingConditionsPerMaterialType record;
        record.materialType = entry.materialType;
        // A null part is recorded as false rather than skipped, because conditions are matched by
        // position and a gap would shift every later value.
        for (const platform::SceneObject* part : entry.buildingParts)
            record.materialConditions.push_back(part && part->ActiveSelf());
        conditions.push_back(std::move(record));
    }
    return conditions;
}

void BuildingSystem::SetupBuilding(BuildingComponent* building, int ID) {
    auto* saved = SavedConditions(*gameStat);
    if (!building || !saved) return;
    if (auto* entry = saved->GetElementWithKey(ID)) {
        ApplyBuildingConditions(building, entry->value);
        // A record of another shape is not kept: the next save writes what the building is.
        entry->value = ReadBuildingConditions(building);
        return;
    }
    std::vector<BuildingConditionsPerMaterialType> fresh;
    for (const BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType) {
        BuildingConditionsPerMaterialType record;
        record.materialType = entry.materialType;
        record.materialConditions.assign(entry.buildingParts.size(), false);
        fresh.push_back(std::move(record));
    }
    // Reached only when the lookup above found no entry for this ID, so no earlier record is
    // replaced.
    saved->Add(ID, std::move(fresh));
}

// ---- builders at their slots ----

void BuildingSystem::OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                    CharacterWorkingSpot* chws) {
    BuildSpotComponent* spot = BuildSpotOf(ws);
    if (!spot || !ch || !chws) return;
    if (ch->animationEventHandler) ch->animationEventHandler->entity = ch->owner;
    Play(ch, Definition::idleAnimHash);
    ch->currentWorkSpot = ws;
    chws->character = ch;
    AttachKeepingPose(ch, chws->spotTransform);
    // The slot's powerCount stays: a builder goes on from what the slot had.
    if (BuildingElement* e = ElementAt(spot, SlotIndexOf(ws, ch)))
        PlaceTool(e->toolRoot, ch->itemGraspRoot, toolUsePosition, toolUseRotation);
}

void BuildingSystem::OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                     CharacterWorkingSpot* chws) {
    BuildSpotComponent* spot = BuildSpotOf(ws);
    if (!spot || !ch || !chws) return;
    if (ch->animationEventHandler) {
        ch->animationEventHandler->entity = ch->owner;
        ch->animationEventHandler->Clear();
    }
    AttachKeepingPose(ch, nullptr);
    if (BuildingElement* e = ElementAt(spot, SlotIndexOf(ws, ch))) {
        PlaceTool(e->toolRoot, chws->spotTransform, toolInitPosition, toolInitRotation);
        // Leaving forfeits unfinished work: a builder who goes at 4 of 5 leaves the next one to
        // start from 0.
        e->powerCount = 0.0f;
    }
    // With the slot empty, CountUpBuildingPower passes it over until another builder is seated.
    chws->character = nullptr;
}

void BuildingSystem::OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2,
                                        WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
    BuildSpotComponent* spot = BuildSpotOf(ws);
    if (!spot || !ch1 || !chws) return;
    // ch1 takes over the slot and goes straight to the building animation, where OnStartWorking
    // begins with idle. ch2, which may be null, gives up its callback and its work spot.
    Play(ch1, buildHash);
    if (ch1->animationEventHandler) {
        ch1->animationEventHandler->entity = ch1->owner;
        ch1->animationEventHandler->Install(this, [this](Tamsel::Entity* e) { OnAnimationEventInvoke(e); });
    }
    if (ch2 && ch2->animationEventHandler) ch2->animationEventHandler->Remove(this);
    AttachKeepingPose(ch1, chws->spotTransform);
    ch1->currentWorkSpot = ws;
    if (ch2) ch2->currentWorkSpot = nullptr;
    chws->character = ch1;
    // powerCount carries over to the merged builder.
    if (BuildingElement* e = ElementAt(spot, SlotIndexOf(ws, ch1)))
        PlaceTool(e->toolRoot, ch1->itemGraspRoot, toolUsePosition, toolUseRotation);
}

CharacterComponent* BuildingSystem::OnAnimationEventInvoke(Tamsel::Entity* entity) {
    return entity ? entity->GetComponent<CharacterComponent>() : nullptr;
}

// ---- building ----

void BuildingSystem::CountUpBuildingPower(BuildingSpotGroup& group, float deltaTime) {
    BuildSpotComponent* spot = group.data2;
    auto& slots = group.data1->characterWorkingSpots;
    const size_t count = slots.size();
    for (size_t i = 0; i < count; ++i) {
        CharacterComponent* ch = slots[i].character;
        // Slot i and element i belong together; a slot lacking either a builder or an element
        // gains no power.
        BuildingElement* e = ElementAt(spot, static_cast<int>(i));
        if (!ch || !e) continue;
        // Power grows with time, not with animation strokes. At speed 2 plus 0.5 extra, a
        // buildPower of 5 is reached after two seconds.
        e->powerCount += (ch->currentSpeed + ch->additionalSpeed) * deltaTime;
        if (e->powerCount < spot->buildPower) continue;
        // Any surplus is dropped, so 4.9 plus 0.3 restarts at 0, not 0.2, and a slot builds at
        // most one part per update. The charge is also spent when the stock has nothing usable.
        e->powerCount = 0.0f;
        if (PopStockMaterial(group) && ch->animator) ch->animator->Play(buildHash, -1, 0.0f);
        // Checked even when no material was used, so a building loaded with all its parts standing
        // is still celebrated after one full charge.
        if (CheckBuildingIsClear(group)) {
            platform::Routine celebration = BuildingClearIE(&group);
            gameEvent->onTweenActivate.Invoke(celebration);
            return; // the later slots wait for the next building
        }
    }
}

bool BuildingSystem::PopStockMaterial(BuildingSpotGroup& group) {
    BuildSpotComponent* spot = group.data2;
    Tamsel::Entity* target = spot->targetMaterialSpot ? spot->targetMaterialSpot->owner.get() : nullptr;
    StockSpotComponent* stock = target ? target->GetComponent<StockSpotComponent>() : nullptr;
    if (!stock) return false;
    for (StockSpotPerMaterialType& pile : stock->stockSpots) {
        if (pile.materials.empty()) continue;
        MaterialComponent* material = pile.materials.back();
        // CheckBuildingLevelUp has a side effect: when it returns true the part already stands, so
        // the material must be removed. Only the last material of each pile is tried; if its type
        // has no missing part, the next pile gets its turn.
        if (!material || !CheckBuildingLevelUp(group, material->materialType)) continue;
        material->moveTimeCount = 0.0f;
        if (material->owner) gameEvent->onRemovedEntity.Invoke(material->owner);
        pile.materials.pop_back();
        // Raised after pop_back, so listeners see the pile without the used material.
        gameEvent->onPopStockMaterial.Invoke(stock, &pile);
        return true;
    }
    return false;
}

bool BuildingSystem::CheckBuildingLevelUp(BuildingSpotGroup& group, MaterialType materialType) {
    BuildingComponent* building = group.data2->currentBuilding;
    if (!building) return false;
    for (BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType) {
        if (entry.materialType != materialType) continue;
        for (platform::SceneObject* part : entry.buildingParts) {
            // The first inactive part in list order is the next to build: with active flags true,
            // true, false, false, the third is switched on. Null parts are stepped over here and
            // in CheckBuildingIsClear, so they cannot hold up completion.
            if (!part || part->ActiveSelf()) continue;
            part->SetActive(true);
            // Raised once the part is active, so a listener that reads the building's conditions
            // finds it included.
            gameEvent->onUpdateBuildingCondition.Invoke(&group);
            return true;
        }
    }
    return false;
}

bool BuildingSystem::CheckBuildingIsClear(BuildingSpotGroup& group) {
    const BuildingComponent* building = group.data2->currentBuilding;
    // A spot without a building is never clear, but a building with no parts at all is.
    if (!building) return false;
    for (const BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType)
        for (const platform::SceneObject* part : entry.buildingParts)
            if (part && !part->ActiveSelf()) return false;
    return true;
}

void BuildingSystem::ResetBuilding(BuildingSpotGroup& group) {
    BuildingComponent* building = group.data2->currentBuilding;
    if (building)
        for (BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType)
            for (platform::SceneObject* part : entry.buildingParts)
                if (part) part->SetActive(false);
    // Read after the parts are switched off, so the record holds false for each part, or an empty
    // list when there is no building.
    if (auto* saved = SavedConditions(*gameStat))
        saved->AddHash(group.data1->ID, ReadBuildingConditions(building));
}

void BuildingSystem::CharacterAnimateOnWorkingSpot(BuildingSpotGroup& group, int hash) {
    for (CharacterWorkingSpot& slot : group.data1->characterWorkingSpots)
        Play(slot.character, hash);
}

void BuildingSystem::ActivateClearEffect(BuildingSpotGroup& group, bool activate) {
    for (platform::SceneObject* effect : group.data2->clearEffects)
        if (effect) effect->SetActive(activate);
}

platform::Routine BuildingSystem::BuildingClearIE(BuildingSpotGroup* group) {
    BuildSpotComponent* spot = group->data2;
    // A level saturates: a saved level at the int's edge stays there.
    if (spot->level < std::numeric_limits<int>::max()) spot->level += 1;
    // Kept because currentBuilding may change below, while the reward and the later removal
    // concern the finished building.
    BuildingComponent* previous = spot->currentBuilding;

    // Without a template (the load refuses that) the finished building is emptied and stays.
    if (Tamsel::EntityComponent* prefab = spot->BuildingPrefabAt(spot->level, gameStat->resourceData)) {
        // The level has already been raised: with three templates, finishing at level 0 picks
        // index 1, and finishing at level 2 picks 3 mod 3, index 0.
        Tamsel::Entity* entity = gameFunction->onSpawnEntityFromPool(prefab);
        if (BuildingComponent* next = entity ? entity->GetComponent<BuildingComponent>() : nullptr) {
            spot->currentBuilding = next;
            if (entity->transform && spot->buildingTransform)
                entity->transform->SetPosition(spot->buildingTransform->GetPosition());
            // Announced only after the building has been moved to its place, so listeners do not
            // find it at its spawn position.
            gameEvent->onSpawnedEntity.Invoke(entity);
        }
    }
    // Must follow the swap. It empties the new building, whatever state it was spawned in, while
    // the finished one keeps its parts for the celebration.
    ResetBuilding(*group);
    gameEvent->onBuildingLevelUp.Invoke();
    gameEvent->onUpdateBuildingCondition.Invoke(group);
    CharacterAnimateOnWorkingSpot(*group, Definition::victoryStateHash);
    ActivateClearEffect(*group, true);
    spot->isWaiting = true;
    gameEvent->onVribrate.Invoke(HapticsType::Success);
    gameEvent->onMoneyGetAnimation.Invoke(previous ? previous->reward : clearMoney);
    gameEvent->onClearBuilding.Invoke();

    // Resumes once per frame, adding that frame's time until five seconds are reached, about 250
    // frames at 0.02 seconds each.
    while (spot->clearTimeCount < clearPeriod) {
        spot->clearTimeCount += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }

    // The finished building is removed only now, so it stays in view throughout. The comparison
    // protects it when no replacement was spawned and it is still the current one.
    if (previous && previous->owner && previous != spot->currentBuilding)
        gameEvent->onRemovedEntity.Invoke(previous->owner);
    // Goes through the slots as they are now, so builders who arrived during the celebration are
    // set to idle too.
    CharacterAnimateOnWorkingSpot(*group, Definition::idleAnimHash);
    ActivateClearEffect(*group, false);
    spot->isWaiting = false;
    // Without this reset the next celebration would find the count already at its limit and end at
    // once.
    spot->clearTimeCount = 0.0f;
}
