#pragma once

#include "runtime/AGameSystem.h"

namespace Tamsel {
class Entity;
}

// Keeps gameStat.characterComponents, the live workers in spawn order, in step with the spawn and
// removal announcements.
class CharacterSystem : public Tamsel::AGameSystem {
public:
    void SetupEvents() override;
    void OnSpawnedEntity(Tamsel::Entity* entity);
    void OnRemovedEntity(Tamsel::Entity* entity);
};
