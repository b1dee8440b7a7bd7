#pragma once

#include "core/ComponentGroup.h"
#include "core/Entity.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

namespace Tamsel {

// The instances of one group type. Instances are never moved or freed while the chunk lives:
// a member's index (Entity::groupIds) stays valid and a freed place is reused, last freed first.
//
// Every walk visits indices 0 up to the count taken when it starts and skips inactive instances:
// instances appended during a walk are not visited; one freed before it is reached is skipped; a
// freed place reused ahead of the walk is visited. Callbacks get the instance as T&.
class ComponentChunk {
public:
    int groupSlotID = 0;
    std::int64_t bits = 0;
    std::unique_ptr<ComponentGroup> model;
    std::vector<std::unique_ptr<ComponentGroup>> groups;
    std::vector<int> bannedIndex; // a stack of free places

    ComponentChunk(std::unique_ptr<ComponentGroup> groupModel, int slotID);
    ComponentChunk(const ComponentChunk&) = delete;
    ComponentChunk& operator=(const ComponentChunk&) = delete;

    bool IsTarget(const Entity& entity) const { return (bits & ~entity.bits) == 0; }

    // An entity that is already a member is not added twice, and one that is not a member (or was
    // withdrawn already) is not withdrawn: either would hand one place to two entities.
    void AddEntity(Entity* entity);
    void RemoveEntity(Entity* entity);
    bool IsMember(const Entity& entity) const;

    int GetEntityNumbers() const { return static_cast<int>(groups.size() - bannedIndex.size()); }

    template <class T, class F>
    void Iterate(F&& callback) {
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i].get();
            if (g->isActivated) callback(static_cast<T&>(*g));
        }
    }
    template <class T, class F>
    void Iterate(F&& callback, float deltaTime) {
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i].get();
            if (g->isActivated) callback(static_cast<T&>(*g), deltaTime);
        }
    }

    // Members within `distance` of the point, bound included, in walk order.
    std::vector<Entity*> GetEntityCloseToPoint(const glm::vec3& position, float distance) const;
    // The closest member; among equally close ones the lowest index. Null when there is none.
    Entity* GetClosestEntityToPoint(const glm::vec3& position) const;
    Entity* GetFirstEntity() const;

    // False as soon as func is false for a member; true for an empty chunk.
    template <class T, class F>
    bool Check(F&& func) {
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i].get();
            if (g->isActivated && !func(static_cast<T&>(*g))) return false;
        }
        return true;
    }
    // The sum of func (an int) over the members.
    template <class T, class F>
    int Count(F&& func) {
        int sum = 0;
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i].get();
            if (g->isActivated) sum += func(static_cast<T&>(*g));
        }
        return sum;
    }
    // The entity of the first member for which func(instance, value) holds, or null.
    template <class T, class F, class V>
    Entity* GetEntityToValue(F&& func, const V& value) {
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i].get();
            if (g->isActivated && func(static_cast<T&>(*g), value)) return g->entity;
        }
        return nullptr;
    }

    void OnDestroy();
};

} // namespace Tamsel
