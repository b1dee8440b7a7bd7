/*
 * Turns the hits of workers at creating spots into materials, damage on the struck object and
 * money. A hit arrives as an animation event: it counts on the slot's element, changes the
 * object's look and sends a material to the target stock. Once the count reaches hitsToBreak,
 * Iterate runs the regrow clock and then puts the worker back to work. Stock events for the same
 * target and type set isWaiting, which halts that clock, and switch the workers between idle and
 * work. Slot i and element i belong together.
 */
#include "production/MaterialCreatingSystem.h"

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/Definition.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Random.h"
#include "production/BreakMaterial.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/MaterialType.h"
#include "production/WorkSlotHelpers.h"
#include "runtime/GameFunction.h"

#include <array>
#include <cstddef>

using namespace production_detail;

namespace {

MaterialCreatingComponent* CreatingComponentOf(const WorkSpotComponent* ws) {
    return ws && ws->owner ? ws->owner->GetComponent<MaterialCreatingComponent>() : nullptr;
}

// Null covers both a negative index, for a worker without a slot, and a spot with more slots than
// elements; callers then leave tool and object alone.
MaterialCreatingElement* ElementAt(MaterialCreatingComponent* component, int index) {
    if (index < 0 || static_cast<size_t>(index) >= component->materialCreatingElements.size()) return nullptr;
    return &component->materialCreatingElements[static_cast<size_t>(index)];
}

Tamsel::Entity* TargetEntity(const MaterialCreatingComponent* component) {
    return component->targetMaterialSpot ? component->targetMaterialSpot->owner.get() : nullptr;
}

} // namespace

void MaterialCreatingSystem::SetupEvents() {
    SubscribeWorkingEvents(*gameEvent, this);
    gameEvent->onFullStock += [this](Tamsel::Entity* spot, MaterialType type) { OnFullStock(spot, type); };
    gameEvent->onVacantStock +=
        [this](Tamsel::Entity* spot, MaterialType type) { OnVacantStock(spot, type); };
}

void MaterialCreatingSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<MaterialCreatingSpotGroup>(
        [this](MaterialCreatingSpotGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

namespace {

// The work animation hashes, row for row with materialKinds.
constexpr auto workAnimationHashes = [] {
    std::array<int, materialKinds.size()> hashes{};
    for (std::size_t i = 0; i < materialKinds.size(); ++i)
        hashes[i] = platform::Animator::StringToHash(materialKinds[i].workAnimation);
    return hashes;
}();

} // namespace

int MaterialCreatingSystem::WorkAnimationHash(MaterialType materialType) {
    const MaterialKind* kind = FindMaterialKind(materialType);
    // The type's value is used as the row number, so the rows of materialKinds have to stand in
    // the order of the MaterialType values. An unknown type gives 0.
    return kind ? workAnimationHashes[static_cast<std::size_t>(kind->type)] : 0;
}

Tamsel::EntityComponent* MaterialCreatingSystem::MaterialPrefab(MaterialType materialType) const {
    const ResourcesData* resources = gameStat->resourceData;
    const MaterialKind* kind = FindMaterialKind(materialType);
    // The prefab of a kind is a pointer to a member of ResourcesData, and -> binds before ->*, so
    // the row picks which asset field is read.
    return resources && kind ? resources->*kind->prefab : nullptr;
}

void MaterialCreatingSystem::InstallHitCallback(CharacterComponent* ch) {
    if (!ch->animationEventHandler) return;
    // OnAnimationEventInvoke finds the character through the entity it is given, so the handler
    // has to hold this worker's. Installing under this lets Remove(this) take the callback out
    // later.
    ch->animationEventHandler->entity = ch->owner;
    ch->animationEventHandler->Install(this, [this](Tamsel::Entity* e) { OnAnimationEventInvoke(e); });
}

void MaterialCreatingSystem::GraspTool(CharacterComponent* ch, MaterialCreatingComponent* component,
                                       int index) {
    if (ch->animator) {
        ch->animator->SetFloat(Definition::speedHash, ch->additionalSpeed + 1.0f);
        ch->animator->Play(WorkAnimationHash(component->materialType));
    }
    if (MaterialCreatingElement* e = ElementAt(component, index))
        PlaceTool(e->toolRoot, ch->itemGraspRoot, toolUsePosition, toolUseRotation);
}

void MaterialCreatingSystem::OnStartWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                            CharacterWorkingSpot* chws) {
    MaterialCreatingComponent* component = CreatingComponentOf(ws);
    if (!component || !ch || !chws) return;
    // A waiting spot is not consulted: the worker starts, and its first hit reports the stock full.
    InstallHitCallback(ch);
    ch->currentSpeed = 1.0f;
    ch->currentWorkSpot = ws;
    // The slot has to name ch before GraspTool, because SlotIndexOf looks the worker up among the
    // slots.
    chws->character = ch;
    AttachKeepingPose(ch, chws->spotTransform);
    GraspTool(ch, component, SlotIndexOf(ws, ch));
}

void MaterialCreatingSystem::OnFinishWorking(CharacterComponent* ch, WorkSpotComponent* ws,
                                             CharacterWorkingSpot* chws) {
    MaterialCreatingComponent* component = CreatingComponentOf(ws);
    if (!component || !ch || !chws) return;
    if (ch->animationEventHandler) ch->animationEventHandler->Remove(this);
    // The tool goes back to the slot while the slot still names ch; once the character is cleared
    // below, the index could no longer be found.
    if (MaterialCreatingElement* e = ElementAt(component, SlotIndexOf(ws, ch)))
        PlaceTool(e->toolRoot, chws->spotTransform, toolInitPosition, toolInitRotation);
    chws->character = nullptr;
    AttachKeepingPose(ch, nullptr);
}

void MaterialCreatingSystem::OnAlternateWorking(CharacterComponent* ch1, CharacterComponent* ch2,
                                                WorkSpotComponent* ws, CharacterWorkingSpot* chws) {
    MaterialCreatingComponent* component = CreatingComponentOf(ws);
    if (!component || !ch1 || !chws) return;
    AttachKeepingPose(ch1, chws->spotTransform);
    InstallHitCallback(ch1);
    if (ch2 && ch2->animationEventHandler) ch2->animationEventHandler->Remove(this);
    ch1->currentWorkSpot = ws;
    if (ch2) ch2->currentWorkSpot = nullptr;
    chws->character = ch1;
    // The element's counts carry over: the object is as damaged as the last worker left it.
    GraspTool(ch1, component, SlotIndexOf(ws, ch1));
}

void MaterialCreatingSystem::OnAnimationEventInvoke(Tamsel::Entity* entity) {
    CharacterComponent* ch = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
    if (!ch) return;
    const int index = SlotIndexOf(ch->currentWorkSpot, ch);
    if (index < 0) return;
    MaterialCreatingComponent* component = CreatingComponentOf(ch->currentWorkSpot);
    if (!component) return;
    MaterialCreatingElement* e = ElementAt(component, index);
    if (!e) return;

    e->moveCount += 1;
    // The count is not cleared at the break: it stays at or above hitsToBreak, which is how
    // Iterate knows to run the regrow clock.
    const bool breaks = e->moveCount >= hitsToBreak;
    if (BreakMaterial* object = e->breakMaterial) {
        if (object->animator) object->animator->Play(breaks ? reproduceStateHash : damageStateHash, 0, 0.0f);
        SpawnBreakEffect(object);
        if (breaks) {
            object->OnSetGraphic(BreakType::Normal);
            gameEvent->onGetMoney.Invoke(breakMoney, object->transform->GetPosition() + effectSpawnPosition);
            Play(ch, Definition::victoryStateHash);
        } else if (e->moveCount >= hitsToLargeCrack) {
            // The large crack is tested first, so a count that meets both thresholds takes the
            // heavier damage.
            object->OnSetGraphic(BreakType::Large);
        } else if (e->moveCount >= hitsToMiddleCrack) {
            object->OnSetGraphic(BreakType::Middle);
        } else {
            object->OnSetGraphic(BreakType::Normal);
        }
    }
    // Runs for each counted hit, with or without a breakMaterial: three hits ask for three
    // materials, while breakMoney is paid at the break alone.
    SpawnMaterial(component, index);
}

void MaterialCreatingSystem::SpawnBreakEffect(BreakMaterial* breakMaterial) {
    if (!breakMaterial || !breakMaterial->damageEffectPrefab) return;
    Tamsel::Entity* effect = gameFunction->onSpawnEntityFromPool(breakMaterial->damageEffectPrefab);
    if (!effect) return;
    const platform::Transform* root = breakMaterial->damageEffectSpawnRoot
                                          ? breakMaterial->damageEffectSpawnRoot
                                          : breakMaterial->transform;
    // Placed before the event, so handlers of onSpawnedEntity see the effect where it belongs.
    if (effect->transform && root) effect->transform->SetPosition(root->GetPosition());
    gameEvent->onSpawnedEntity.Invoke(effect);
}

void MaterialCreatingSystem::SpawnMaterial(MaterialCreatingComponent* component, int index) {
    Tamsel::EntityComponent* prefab = MaterialPrefab(component->materialType);
    if (!prefab) return;
    Tamsel::Entity* entity = gameFunction->onSpawnEntityFromPool(prefab);
    if (!entity) return;
    MaterialComponent* material = entity->GetComponent<MaterialComponent>();
    if (!material) return;

    MaterialCreatingElement* e = ElementAt(component, index);
    if (entity->transform && e && e->breakMaterial && e->breakMaterial->transform)
        entity->transform->SetPosition(e->breakMaterial->transform->GetPosition());
    // Drawn one by one: the order x, y, z is part of a seeded run.
    const float x = platform::Random::Range(0.0f, 360.0f);
    const float y = platform::Random::Range(0.0f, 360.0f);
    const float z = platform::Random::Range(0.0f, 360.0f);
    // The three numbers are drawn before this test, so an entity without a transform still moves
    // the random sequence on by the same amount.
    if (entity->transform) entity->transform->SetRotation(platform::Euler(x, y, z));

    gameEvent->onSpawnedEntity.Invoke(entity);
    // The material is announced as an entity first and then handed to the stock, already placed
    // and turned. Without a target spot the event carries a null entity.
    gameEvent->onSpawnMaterial.Invoke(TargetEntity(component), material);
}

void MaterialCreatingSystem::Iterate(MaterialCreatingSpotGroup& group, float deltaTime) {
    MaterialCreatingComponent* component = group.data2;
    if (!component || component->isWaiting) return;
    auto& slots = group.data1->characterWorkingSpots;
    auto& elements = component->materialCreatingElements;
    for (size_t i = elements.size(); i-- > 0;) {
        MaterialCreatingElement& e = elements[i];
        // The clock runs for a broken object whose slot has a worker; otherwise it stands still
        // and keeps its value. The bound check covers a spot with more elements than slots.
        if (e.moveCount < hitsToBreak || i >= slots.size() || !slots[i].character) continue;
        e.moveTimeCount += deltaTime;
        // With a period of 3 s and frames of 0.5 s, the sixth frame reaches 3.0 and regrows the
        // object; both counters then start from 0 for the next round.
        if (e.moveTimeCount < gameStat->materialReproducingPeriod) continue;
        e.moveTimeCount = 0.0f;
        e.moveCount = 0;
        // Replaces the victory animation that the breaking hit started, so that the worker strikes
        // again.
        Play(slots[i].character, WorkAnimationHash(component->materialType));
    }
}

void MaterialCreatingSystem::OnFullStock(Tamsel::Entity* targetSpot, MaterialType materialType) {
    SetWaiting(targetSpot, materialType, true);
}

void MaterialCreatingSystem::OnVacantStock(Tamsel::Entity* targetSpot, MaterialType materialType) {
    SetWaiting(targetSpot, materialType, false);
}

void MaterialCreatingSystem::SetWaiting(Tamsel::Entity* targetSpot, MaterialType materialType, bool waiting) {
    entityManager->Foreach<MaterialCreatingSpotGroup>([&](MaterialCreatingSpotGroup& group) {
        MaterialCreatingComponent* component = group.data2;
        // Target and type both have to match, so a full pile of one type does not stop spots that
        // feed another pile of the same stock; several spots feeding the same pile change
        // together.
        if (!component || TargetEntity(component) != targetSpot || component->materialType != materialType)
            return;
        component->isWaiting = waiting;
        // Hits come from animation events, so playing idle is what keeps new materials from being
        // made; isWaiting itself only holds the regrow clock in Iterate.
        const int hash = waiting ? Definition::idleAnimHash : WorkAnimationHash(component->materialType);
        auto& slots = group.data1->characterWorkingSpots;
        for (size_t i = slots.size(); i-- > 0;)
            if (slots[i].character) Play(slots[i].character, hash);
    });
}
