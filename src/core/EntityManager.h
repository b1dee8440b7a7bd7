#pragma once

#include "core/ComponentChunk.h"
#include "core/ECSDefinition.h"

#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Tamsel {

// Owns one chunk per registered group type and answers the typed queries systems make.
// Query type parameters are group types; an unregistered one throws std::out_of_range.
class EntityManager {
public:
    std::vector<std::unique_ptr<ComponentChunk>> componentChunks; // by group slot
    int groupNumbers = 0;

    // Builds the chunks. Throws std::logic_error before ECSDefinition::Init.
    EntityManager();
    // Also subscribes AddEntity and RemoveEntity, first of all handlers, to the hub's
    // onSpawnedEntity and onRemovedEntity.
    template <class Hub>
    explicit EntityManager(Hub& gameEvent) : EntityManager() {
        gameEvent.onSpawnedEntity += [this](Entity* e) { AddEntity(e); };
        gameEvent.onRemovedEntity += [this](Entity* e) { RemoveEntity(e); };
    }
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    // Most chunks neither take nor hold a given entity: that is told here, without a call.
    void AddEntity(Entity* entity) {
        for (auto& chunk : componentChunks)
            if (chunk->IsTarget(*entity) || chunk->IsMember(*entity)) chunk->AddEntity(entity);
    }
    void RemoveEntity(Entity* entity) {
        for (auto& chunk : componentChunks)
            if (chunk->IsMember(*entity)) chunk->RemoveEntity(entity);
    }
    void OnDestroy() {
        for (auto& chunk : componentChunks)
            chunk->OnDestroy();
    }

    template <class T>
    ComponentChunk& ChunkOf() {
        auto slot = static_cast<size_t>(ECSDefinition::GetComponentGroupIDSlot<T>());
        if (slot >= componentChunks.size()) throw std::out_of_range("group type has no chunk");
        return *componentChunks[slot];
    }

    template <class T>
    int GetEntityNumbers() {
        return ChunkOf<T>().GetEntityNumbers();
    }
    // callback(T&) for every member, in walk order (see ComponentChunk).
    template <class T, class F>
    void Foreach(F&& callback) {
        ChunkOf<T>().template Iterate<T>(std::forward<F>(callback));
    }
    // callback(T&, deltaTime) for every member.
    template <class T, class F>
    void Foreach(F&& callback, float deltaTime) {
        ChunkOf<T>().template Iterate<T>(std::forward<F>(callback), deltaTime);
    }
    template <class T>
    Entity* GetFirst() {
        return ChunkOf<T>().GetFirstEntity();
    }
    template <class T>
    std::vector<Entity*> GetEntitiesCloseToPoint(const glm::vec3& position, float distance) {
        return ChunkOf<T>().GetEntityCloseToPoint(position, distance);
    }
    template <class T>
    Entity* GetClosestEntityToPoint(const glm::vec3& position) {
        return ChunkOf<T>().GetClosestEntityToPoint(position);
    }
    template <class T, class F>
    bool Check(F&& func) {
        return ChunkOf<T>().template Check<T>(std::forward<F>(func));
    }
    template <class T, class F>
    int Count(F&& func) {
        return ChunkOf<T>().template Count<T>(std::forward<F>(func));
    }
    template <class T, class F, class V>
    Entity* GetEntityToValue(F&& func, const V& value) {
        return ChunkOf<T>().template GetEntityToValue<T>(std::forward<F>(func), value);
    }
};

} // namespace Tamsel
