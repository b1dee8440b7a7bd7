#pragma once

#include "core/ECSDefinition.h"
#include "core/IComponent.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <typeindex>

namespace platform {
class SceneObject;
class Transform;
} // namespace platform

namespace Tamsel {

// A run-time entity: its scene object, one slot per component type and the mask of the types present.
// Built and owned by an EntityComponent; chunks refer to it by pointer. Both arrays share one
// block from the SlabPool, owned by the entity; their lengths never change.
class Entity : public PooledAllocation {
public:
    platform::SceneObject* gameObject = nullptr;
    platform::Transform* transform = nullptr;
    std::span<IComponent*> components; // slot i: the component of type id i, or null
    std::span<std::int32_t> groupIds;  // slot s: this entity's index in the chunk of group slot s
    std::int64_t bits = 0;

    // Throws std::logic_error before ECSDefinition::Init: the arrays are sized by it.
    Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    template <class T>
    T* GetComponent() const {
        // The slot of T only ever holds a T (AddComponent files by run-time type).
        return static_cast<T*>(components[static_cast<size_t>(ECSDefinition::GetComponentId<T>())]);
    }

    // Files the component under its run-time type, replacing whatever was there. Leaves `owner` alone.
    void AddComponent(IComponent* component);
    template <class T>
    void RemoveComponent() {
        RemoveSlot(ECSDefinition::GetComponentId<T>());
    }
    void RemoveComponent(IComponent* component);

    bool HasComponents(std::int64_t targetbits) const { return (targetbits & ~bits) == 0; }
    bool HasComponents(std::initializer_list<std::type_index> types) const;

private:
    void RemoveSlot(int id);
    std::size_t SlotBytes() const;
};

} // namespace Tamsel
