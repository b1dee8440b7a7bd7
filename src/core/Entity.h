#pragma once

#include "core/ECSDefinition.h"
#include "core/IComponent.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <typeindex>

namespace platform {
class SceneObject;
class Transform;
} // namespace platform

namespace Tamsel {

// An entity's component slots, read by type id like an array of one pointer per type: slot i holds
// the component of type id i, or null. Only the present components are stored, in id order, and
// slot i is found by counting the present types below i: entities carry a few of the game's types,
// and a pointer for every type was most of an entity's bytes. With more than 64 types the mask no
// longer tells them apart, and then there is one stored pointer per type.
class ComponentSlots {
public:
    IComponent* operator[](std::size_t id) const {
        if (dense) return data[id];
        const std::uint64_t bit = std::uint64_t{1} << id;
        if ((present & bit) == 0) return nullptr;
        return data[CountBits(present & (bit - 1))];
    }
    // The number of slots: one per registered component type.
    std::size_t size() const { return static_cast<std::size_t>(ECSDefinition::TypeNumbers); }

private:
    friend class Entity;

    // Without a popcount instruction in the baseline x86-64 set, std::popcount is a library call.
    static std::size_t CountBits(std::uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return static_cast<std::size_t>((x * 0x0101010101010101u) >> 56);
    }

    IComponent** data = nullptr;
    std::uint64_t present = 0; // one bit per stored type id (unused when dense)
    std::uint16_t count = 0;   // stored pointers (when dense: all slots)
    std::uint16_t capacity = 0;
    // The entity's own bookkeeping, kept here where it costs no bytes: whether the entity was made
    // by Entity::Make with its first block behind it, and that block's room.
    std::uint16_t placedCapacity = 0;
    bool placed = false;
    bool dense = false;
};

// A run-time entity: its scene object, one slot per component type and the mask of the types present.
// Built and owned by an EntityComponent; chunks refer to it by pointer. The stored component
// pointers and the group indices share one block from the SlabPool, owned by the entity; it is
// made anew, larger, only when a component of a new type is added past its room.
class Entity : public PooledAllocation {
public:
    platform::SceneObject* gameObject = nullptr;
    platform::Transform* transform = nullptr;
    ComponentSlots components;        // slot i: the component of type id i, or null
    std::span<std::int32_t> groupIds; // slot s: this entity's index in the chunk of group slot s
    std::int64_t bits = 0;

    // Throws std::logic_error before ECSDefinition::Init: the arrays are sized by it. The capacity
    // is room for that many components of distinct types before the block must grow.
    Entity() : Entity(0) {}
    explicit Entity(std::size_t componentCapacity);
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    // The same, with its block right behind it in one pooled place: one allocation instead of two.
    static std::unique_ptr<Entity> Make(std::size_t componentCapacity);
    // Frees the place the entity was made in, whichever way it was made with new or Make.
    static void operator delete(Entity* entity, std::destroying_delete_t) noexcept;

    template <class T>
    T* GetComponent() const {
        // The slot of T only ever holds a T (AddComponent files by run-time type).
        return static_cast<T*>(components[static_cast<size_t>(ECSDefinition::GetComponentId<T>())]);
    }

    // Files the component under its run-time type, replacing whatever was there. Leaves `owner` alone.
    // Throws std::out_of_range for an unregistered type and std::bad_alloc, both leaving the entity
    // as it was.
    void AddComponent(IComponent* component);
    template <class T>
    void RemoveComponent() {
        RemoveSlot(ECSDefinition::GetComponentId<T>());
    }
    void RemoveComponent(IComponent* component);

    bool HasComponents(std::int64_t targetbits) const { return (targetbits & ~bits) == 0; }
    bool HasComponents(std::initializer_list<std::type_index> types) const;

private:
    Entity(std::uint16_t capacity, void* block);
    static std::uint16_t CapacityFor(std::size_t componentCapacity);
    bool OwnsBlock() const; // false while the slots sit in the place behind the entity
    void RemoveSlot(int id);
    void MoveToBlock(std::uint16_t capacity); // the same slots in a new block with that room
    std::size_t BlockBytes() const;
    static std::size_t BlockBytes(std::size_t capacity, std::size_t groupCount);
};

} // namespace Tamsel
