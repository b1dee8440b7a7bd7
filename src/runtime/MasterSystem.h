#pragma once

#include "core/EntityManager.h"
#include "runtime/AGameSystem.h"
#include "runtime/GameFunction.h"
#include "runtime/IPostUpdateSystem.h"
#include "runtime/IPreUpdateSystem.h"
#include "runtime/IUpdateSystem.h"

#include <memory>
#include <vector>

class GameStat;

namespace platform {
class Scene;
}

namespace Tamsel {

// The game's event hub; the framework only owns it and hands it on (see the constructor).
class GameEvent;

// Owns the game systems with the shared services they use, wires them once and drives them each
// frame: pre-update systems, then update systems in registration order, then post-update systems.
class MasterSystem {
public:
    std::vector<std::unique_ptr<AGameSystem>> systems;
    std::vector<IPreUpdateSystem*> longPreUpdateSystems;
    std::vector<IUpdateSystem*> updateSystems;
    std::vector<IPostUpdateSystem*> longUpdateSystems;
    int systemsCount = 0;
    int updateSystemCount = 0;
    int longPreUpdateNumbers = 0;
    int longUpdateNumbers = 0;
    std::unique_ptr<EntityManager> entityManager;
    std::unique_ptr<GameEvent, void (*)(GameEvent*)> gameEvent{nullptr, nullptr};
    std::unique_ptr<GameFunction> gameFunction;
    GameStat* gameStat = nullptr; // the caller's
    // Systems taken out by RemoveSystem stay alive here: their handlers are still subscribed.
    std::vector<std::unique_ptr<AGameSystem>> removedSystems;

    // Creates the event hub, the spawn functions (copies go into `scene`, or the engine's running
    // scene when null) and the entity manager, then gives every system its services and lets it
    // subscribe, in array order. The hub is the game's type: made where the game builds the master
    // system, so the framework never includes the game's headers.
    template <class Hub = GameEvent>
    MasterSystem(GameStat* gameStat, std::vector<std::unique_ptr<AGameSystem>> systems,
                 platform::Scene* scene = nullptr)
        : gameEvent(new Hub(), [](GameEvent* hub) { delete static_cast<Hub*>(hub); }) {
        // First of all subscribers, so every later handler sees memberships already updated.
        entityManager = std::make_unique<EntityManager>(static_cast<Hub&>(*gameEvent));
        Wire(gameStat, std::move(systems), scene);
    }
    // Tears down as Destructor does, unless that already ran.
    ~MasterSystem();
    MasterSystem(const MasterSystem&) = delete;
    MasterSystem& operator=(const MasterSystem&) = delete;

    void OnLoaded();
    void OnUpdate(float deltaTime);

    // Appends a system (and to the update list if it updates); sets no services and calls nothing.
    AGameSystem* AddSystem(std::unique_ptr<AGameSystem> gameSystem);
    // Stops listing the system (and updating it); it is neither told nor unsubscribed.
    void RemoveSystem(AGameSystem* gameSystem);
    // Tears down: OnDestroy of every system, then drops the systems, the chunks, the spawn functions
    // and the hub. The master system must not be updated afterwards. Later calls do nothing.
    void Destructor();

private:
    bool destroyed = false;

    void Wire(GameStat* gameStat, std::vector<std::unique_ptr<AGameSystem>> systems, platform::Scene* scene);
};

} // namespace Tamsel
