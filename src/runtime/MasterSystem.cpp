#include "runtime/MasterSystem.h"

#include <algorithm>

namespace Tamsel {

MasterSystem::MasterSystem(GameStat* stat, std::vector<std::unique_ptr<AGameSystem>> gameSystems,
                           platform::Scene* scene) {
    gameEvent = std::make_unique<GameEvent>();
    gameFunction = std::make_unique<GameFunction>();
    gameFunction->scene = scene;
    // First of all subscribers, so every later handler sees memberships already updated.
    entityManager = std::make_unique<EntityManager>(*gameEvent);
    gameStat = stat;
    systems = std::move(gameSystems);
    systemsCount = static_cast<int>(systems.size());

    for (auto& system : systems) {
        system->masterSystem = this;
        system->gameEvent = gameEvent.get();
        system->gameFunction = gameFunction.get();
        system->entityManager = entityManager.get();
        system->gameStat = gameStat;
        if (auto* s = dynamic_cast<IUpdateSystem*>(system.get())) updateSystems.push_back(s);
        if (auto* s = dynamic_cast<IPreUpdateSystem*>(system.get())) longPreUpdateSystems.push_back(s);
        if (auto* s = dynamic_cast<IPostUpdateSystem*>(system.get())) longUpdateSystems.push_back(s);
        system->SetupEvents();
    }
    updateSystemCount = static_cast<int>(updateSystems.size());
    longPreUpdateNumbers = static_cast<int>(longPreUpdateSystems.size());
    longUpdateNumbers = static_cast<int>(longUpdateSystems.size());
}

void MasterSystem::OnLoaded() {
    for (auto& system : systems)
        system->OnLoaded();
}

void MasterSystem::OnUpdate(float deltaTime) {
    // Counts are taken per phase: a system added during the frame updates from the next one on.
    const auto pre = std::min(static_cast<size_t>(longPreUpdateNumbers), longPreUpdateSystems.size());
    for (size_t i = 0; i < pre; ++i) {
        IPreUpdateSystem* s = longPreUpdateSystems[i];
        s->StartPreUpdate();
        while (!s->IsFinishedPreUpdate())
            s->OnPreUpdate(deltaTime);
    }
    const auto count = static_cast<size_t>(updateSystemCount);
    for (size_t i = 0; i < count && i < updateSystems.size(); ++i)
        updateSystems[i]->OnUpdate(deltaTime);
    const auto post = std::min(static_cast<size_t>(longUpdateNumbers), longUpdateSystems.size());
    for (size_t i = 0; i < post; ++i) {
        IPostUpdateSystem* s = longUpdateSystems[i];
        s->StarPostUpdate();
        while (!s->IsFinishedPostUpdate())
            s->OnPostUpdate(deltaTime);
    }
}

AGameSystem* MasterSystem::AddSystem(std::unique_ptr<AGameSystem> gameSystem) {
    AGameSystem* added = gameSystem.get();
    systems.push_back(std::move(gameSystem));
    systemsCount = static_cast<int>(systems.size());
    if (auto* s = dynamic_cast<IUpdateSystem*>(added)) {
        updateSystems.push_back(s);
        updateSystemCount = static_cast<int>(updateSystems.size());
    }
    return added;
}

void MasterSystem::RemoveSystem(AGameSystem* gameSystem) {
    auto it = std::find_if(systems.begin(), systems.end(), [&](auto& s) { return s.get() == gameSystem; });
    if (it == systems.end()) return;
    removedSystems.push_back(std::move(*it));
    systems.erase(it);
    systemsCount = static_cast<int>(systems.size());
    if (auto* s = dynamic_cast<IUpdateSystem*>(gameSystem)) {
        auto u = std::find(updateSystems.begin(), updateSystems.end(), s);
        if (u != updateSystems.end()) updateSystems.erase(u);
        updateSystemCount = static_cast<int>(updateSystems.size());
    }
}

void MasterSystem::Destructor() {
    for (auto& system : systems)
        system->OnDestroy();
    // The phase lists point into the systems: they go with them.
    longPreUpdateSystems.clear();
    updateSystems.clear();
    longUpdateSystems.clear();
    systemsCount = updateSystemCount = longPreUpdateNumbers = longUpdateNumbers = 0;
    if (entityManager) entityManager->OnDestroy();
    gameFunction.reset();
    gameEvent.reset();
    systems.clear();
    removedSystems.clear();
}

} // namespace Tamsel
