#include "core/Entity.h"

#include <algorithm>
#include <stdexcept>

namespace Tamsel {

Entity::Entity() {
    if (!ECSDefinition::initialized) throw std::logic_error("Entity built before ECSDefinition::Init");
    const auto componentCount = static_cast<size_t>(ECSDefinition::TypeNumbers);
    const auto groupCount = static_cast<size_t>(ECSDefinition::groupNumbers);
    // Pointers first: the block is 16-aligned, so the ints after them are aligned too.
    void* block =
        SlabPool::Allocate(componentCount * sizeof(IComponent*) + groupCount * sizeof(std::int32_t));
    auto* slots = static_cast<IComponent**>(block);
    std::fill_n(slots, componentCount, nullptr);
    auto* indices = reinterpret_cast<std::int32_t*>(slots + componentCount);
    std::fill_n(indices, groupCount, 0);
    components = {slots, componentCount};
    groupIds = {indices, groupCount};
}

Entity::~Entity() {
    SlabPool::Free(components.data(), SlotBytes());
}

std::size_t Entity::SlotBytes() const {
    return components.size() * sizeof(IComponent*) + groupIds.size() * sizeof(std::int32_t);
}

void Entity::AddComponent(IComponent* component) {
    int id = ECSDefinition::GetComponentId(typeid(*component));
    components[static_cast<size_t>(id)] = component;
    bits |= ECSDefinition::ComputeBit(id);
}

void Entity::RemoveComponent(IComponent* component) {
    RemoveSlot(ECSDefinition::GetComponentId(typeid(*component)));
}

void Entity::RemoveSlot(int id) {
    bits &= ~ECSDefinition::ComputeBit(id);
    components[static_cast<size_t>(id)] = nullptr;
}

bool Entity::HasComponents(std::initializer_list<std::type_index> types) const {
    std::int64_t target = 0;
    for (auto type : types)
        target |= ECSDefinition::GetComponentBit(type);
    return HasComponents(target);
}

} // namespace Tamsel
