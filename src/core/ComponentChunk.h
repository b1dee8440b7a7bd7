#pragma once

#include "core/ComponentGroup.h"
#include "core/Entity.h"

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <new>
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
    std::vector<ComponentGroup*> groups; // every instance ever made; owned by the chunk
    std::vector<int> bannedIndex;        // a stack of free places

    ComponentChunk(std::unique_ptr<ComponentGroup> groupModel, int slotID);
    ComponentChunk(const ComponentChunk&) = delete;
    ComponentChunk& operator=(const ComponentChunk&) = delete;
    ~ComponentChunk();

    bool IsTarget(const Entity& entity) const { return (bits & ~entity.bits) == 0; }

    // An entity that is already a member is not added twice, and one that is not a member (or was
    // withdrawn already) is not withdrawn: either would hand one place to two entities. A join whose
    // Init throws leaves the chunk as it was.
    //
    // Withdrawing goes by membership, not by the entity's bits: a member whose deciding component
    // was removed meanwhile still leaves, and announcing such a member again drops it, so no place
    // keeps pointing at a component the entity no longer holds.
    void AddEntity(Entity* entity);
    void RemoveEntity(Entity* entity);
    bool IsMember(const Entity& entity) const {
        auto index = static_cast<size_t>(entity.groupIds[static_cast<size_t>(groupSlotID)]);
        if (index >= groups.size()) return false;
        const ComponentGroup& g = *groups[index];
        return g.isActivated && g.entity == &entity;
    }

    int GetEntityNumbers() const { return static_cast<int>(groups.size() - bannedIndex.size()); }

    template <class T, class F>
    void Iterate(F&& callback) {
        Walk<T>([&](T& g) {
            callback(g);
            return true;
        });
    }
    template <class T, class F>
    void Iterate(F&& callback, float deltaTime) {
        Walk<T>([&](T& g) {
            callback(g, deltaTime);
            return true;
        });
    }

    // Members within `distance` of the point, bound included, in walk order.
    std::vector<Entity*> GetEntityCloseToPoint(const glm::vec3& position, float distance) const;
    // The closest member; among equally close ones the lowest index. Null when there is none.
    Entity* GetClosestEntityToPoint(const glm::vec3& position) const;
    Entity* GetFirstEntity() const;

    // False as soon as func is false for a member; true for an empty chunk.
    template <class T, class F>
    bool Check(F&& func) {
        return Walk<T>([&](T& g) { return static_cast<bool>(func(g)); });
    }
    // The sum of func (an int) over the members.
    template <class T, class F>
    int Count(F&& func) {
        int sum = 0;
        Walk<T>([&](T& g) {
            sum += func(g);
            return true;
        });
        return sum;
    }
    // The entity of the first member for which func(instance, value) holds, or null.
    template <class T, class F, class V>
    Entity* GetEntityToValue(F&& func, const V& value) {
        Entity* found = nullptr;
        Walk<T>([&](T& g) {
            if (!func(g, value)) return true;
            found = g.entity;
            return false;
        });
        return found;
    }

    // The walk behind the typed queries: visit(T&) for each active instance, in index order, up
    // to the count at the start; visit returns false to stop. Returns false if stopped.
    template <class T, class F>
    bool Walk(F&& visit) {
        const size_t count = groups.size();
        if (stride == StrideOf<T>()) {
            // Instances of T sit side by side: read the blocks in order rather than through the
            // pointers (this is what keeps Foreach close to a loop over plain component pointers).
            for (size_t first = 0, b = 0; first < count; first += instancesPerBlock, ++b) {
                std::byte* base = blocks[b].get(); // blocks never move, only their list grows
                const size_t n = count - first < instancesPerBlock ? count - first : instancesPerBlock;
                for (size_t j = 0; j < n; ++j) {
                    if (j + prefetchAhead < n) PrefetchMember<T>(base + (j + prefetchAhead) * StrideOf<T>());
                    T* g = std::launder(reinterpret_cast<T*>(base + j * StrideOf<T>()));
                    if (g->isActivated && !visit(*g)) return false;
                }
            }
            return true;
        }
        for (size_t i = 0; i < count; ++i) {
            ComponentGroup* g = groups[i];
            if (g->isActivated && !visit(static_cast<T&>(*g))) return false;
        }
        return true;
    }

    void OnDestroy();

private:
    // Instances of types with a placement form sit in fixed blocks, in index order; others are
    // single heap objects.
    static constexpr size_t instancesPerBlock = 256;
    size_t stride = 0; // sizeof the instances; 0: heap instances

    // The instances stream in order, but the components they point to lie wherever their entities
    // were made: the membership component (data1, which nearly every callback reads) is asked for
    // a few places ahead, so its fetch overlaps the callbacks before it. A prefetch never faults,
    // so the stale pointer of a free place does no harm.
    static constexpr size_t prefetchAhead = 16;
    template <class T>
    static void PrefetchMember(const std::byte* at) {
        if constexpr (requires(const T& g) { g.data1; }) {
            const T* g = std::launder(reinterpret_cast<const T*>(at));
            __builtin_prefetch(g->data1, 1);
        }
    }

    // sizeof is a multiple of alignof, so instances packed at sizeof(T) stay aligned.
    template <class T>
    static constexpr size_t StrideOf() {
        return sizeof(T);
    }
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::vector<std::unique_ptr<ComponentGroup>> heapInstances;

    ComponentGroup* NewInstance(Entity* entity);
    void DestroyInstances();
};

} // namespace Tamsel
