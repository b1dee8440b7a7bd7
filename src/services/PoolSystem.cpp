/*
 * Hands out entities by template, using the scene object's active flag as the only mark of use. A
 * spawn takes the first switched-off entity in the template's list, and a removal event switches
 * it off again, which is all that returning it takes.
 */
#include "services/PoolSystem.h"

#include "core/EntityComponent.h"
#include "game/GameEvent.h"
#include "runtime/GameFunction.h"

#include <stdexcept>

void PoolSystem::SetupEvents() {
    gameFunction->onSpawnEntityFromPool = [this](Tamsel::EntityComponent* prefab) {
        return SpawnEntityFromPool(prefab);
    };
    gameEvent->onRemovedEntity += [this](Tamsel::Entity* entity) { OnRemovedEntity(entity); };
}

Tamsel::Entity* PoolSystem::SpawnEntityFromPool(Tamsel::EntityComponent* prefab) {
    if (!prefab || !prefab->gameObject) throw std::invalid_argument("spawn from a missing entity template");
    const int key = prefab->gameObject->instanceID;
    if (auto found = pool.find(key); found != pool.end()) {
        for (Tamsel::Entity* entity : found->second) {
            if (!entity->gameObject->ActiveSelf()) {
                entity->gameObject->SetActive(true);
                return entity;
            }
        }
    }
    // Reached for a template seen for the first time and also when all its entities are in use.
    Tamsel::Entity* entity = gameFunction->DefaultSpawnEntity(prefab);
    // A copy of a switched-off template would count as free while in use and be handed out twice.
    entity->gameObject->SetActive(true);
    // Entered once, here; a removal leaves the entry in place.
    pool[key].push_back(entity);
    return entity;
}

void PoolSystem::OnRemovedEntity(Tamsel::Entity* entity) {
    if (entity && entity->gameObject) entity->gameObject->SetActive(false);
}
