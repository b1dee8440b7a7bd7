#include "runtime/MasterSystem.h"

#include <algorithm>

namespace Tamsel {

namespace {
// The systems as a loop over them starts: a system may add or remove systems from its hooks, which
// changes `systems` under the loop. Removed ones stay alive, so the pointers stay good.
std::vector<AGameSystem*> Snapshot(const std::vector<std::unique_ptr<AGameSystem>>& systems) {
    std::vector<AGameSystem*> out;
    out.reserve(systems.size());
    for (auto& s : systems)
        out.push_back(s.get());
    return out;
}
} // namespace

void MasterSystem::Wire(GameStat* stat, std::vector<std::unique_ptr<AGameSystem>> gameSystems,
                        platform::Scene* scene) {
    gameFunction = std::make_unique<GameFunction>();
    gameFunction->scene = scene;
    gameStat = stat;
    systems = std::move(gameSystems);
    systemsCount = static_cast<int>(systems.size());

    for (AGameSystem* system : Snapshot(systems)) {
        system->masterSystem = this;
        system->gameEvent = gameEvent.get();
        system->gameFunction = gameFunction.get();
        system->entityManager = entityManager.get();
        system->gameStat = gameStat;
        if (auto* s = dynamic_cast<IUpdateSystem*>(system)) updateSystems.push_back(s);
        if (auto* s = dynamic_cast<IPreUpdateSystem*>(system)) longPreUpdateSystems.push_back(s);
        if (auto* s = dynamic_cast<IPostUpdateSystem*>(system)) longUpdateSystems.push_back(s);
        system->SetupEvents();
    }
    updateSystemCount = static_cast<int>(updateSystems.size());
    longPreUpdateNumbers = static_cast<int>(longPreUpdateSystems.size());
    longUpdateNumbers = static_cast<int>(longUpdateSystems.size());
}

void MasterSystem::OnLoaded() {
    for (AGameSystem* system : Snapshot(systems))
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

MasterSystem::~MasterSystem() {
    Destructor();
}

void MasterSystem::Destructor() {
    if (destroyed) return;
    destroyed = true;
    for (AGameSystem* system : Snapshot(systems))
        system->OnDestroy();
    // The phase lists point into the systems: they go with them.
    longPreUpdateSystems.clear();
    updateSystems.clear();
    longUpdateSystems.clear();
    systemsCount = updateSystemCount = longPreUpdateNumbers = longUpdateNumbers = 0;
    // The systems go while the chunks and the hub they were given still stand.
    systems.clear();
    if (entityManager) entityManager->OnDestroy();
    gameFunction.reset();
    gameEvent.reset();
    // Removed systems were kept for their handlers; with the hub gone nothing calls them.
    removedSystems.clear();
}

} // namespace Tamsel
