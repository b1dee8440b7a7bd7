/*
 * Subscribes to the spawn and removal events and mirrors them in the shared worker list, ignoring
 * entities without a worker component.
 */
#include "characters/CharacterSystem.h"

#include "characters/CharacterComponent.h"
#include "core/Entity.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"

#include <algorithm>

void CharacterSystem::SetupEvents() {
    gameEvent->onSpawnedEntity += [this](Tamsel::Entity* entity) { OnSpawnedEntity(entity); };
    gameEvent->onRemovedEntity += [this](Tamsel::Entity* entity) { OnRemovedEntity(entity); };
}

void CharacterSystem::OnSpawnedEntity(Tamsel::Entity* entity) {
    if (auto* ch = entity->GetComponent<CharacterComponent>()) gameStat->characterComponents.push_back(ch);
}

void CharacterSystem::OnRemovedEntity(Tamsel::Entity* entity) {
    auto* ch = entity->GetComponent<CharacterComponent>();
    if (!ch) return;
    auto& list = gameStat->characterComponents;
    // Erasing shifts later entries down, keeping spawn order but invalidating iterators, so don't
    // announce a removal while looping over this list.
    if (auto it = std::find(list.begin(), list.end(), ch); it != list.end()) list.erase(it);
}
