#pragma once

class GameStat;

namespace Tamsel {

class MasterSystem;
class GameEvent;
class GameFunction;
class EntityManager;

// Base of every game system: logic only, no per-entity data. The master system sets the shared
// services before SetupEvents; a constructor must not use them.
class AGameSystem {
public:
    MasterSystem* masterSystem = nullptr;
    GameEvent* gameEvent = nullptr;
    GameFunction* gameFunction = nullptr;
    EntityManager* entityManager = nullptr;
    GameStat* gameStat = nullptr;

    AGameSystem() = default;
    AGameSystem(const AGameSystem&) = delete;
    AGameSystem& operator=(const AGameSystem&) = delete;
    virtual ~AGameSystem() = default;

    // Subscribe handlers (and install spawn functions); called once while the master system is built.
    virtual void SetupEvents() {}
    // Called once the level and the saved world are in place.
    virtual void OnLoaded() {}
    // Called once when the master system is torn down.
    virtual void OnDestroy() {}
};

} // namespace Tamsel
