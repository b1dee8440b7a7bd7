#pragma once

#include "runtime/AGameSystem.h"

#include <unordered_map>
#include <vector>

namespace Tamsel {
class Entity;
class EntityComponent;
} // namespace Tamsel

// Reuses entities made from templates instead of making new ones, and parks removed entities by
// switching their scene objects off. Entities are never destroyed; the pool only grows.
class PoolSystem : public Tamsel::AGameSystem {
public:
    // Template identity (its scene object's instanceID) -> every entity made from it, oldest first.
    // An entity whose scene object's own active flag is off is free.
    std::unordered_map<int, std::vector<Tamsel::Entity*>> pool;

    // Installs SpawnEntityFromPool as the game's entity spawn function.
    void SetupEvents() override;

    // The first free entity of the template, switched on and otherwise as it was left; or a new copy
    // at the scene root with the template's own pose. Not announced: the caller does that. Throws
    // std::invalid_argument for a missing template.
    Tamsel::Entity* SpawnEntityFromPool(Tamsel::EntityComponent* prefab);
    void OnRemovedEntity(Tamsel::Entity* entity);
};
