#include "core/Entity.h"

#include <stdexcept>

namespace Tamsel {

Entity::Entity() {
    if (!ECSDefinition::initialized) throw std::logic_error("Entity built before ECSDefinition::Init");
    components.assign(static_cast<size_t>(ECSDefinition::TypeNumbers), nullptr);
    groupIds.assign(static_cast<size_t>(ECSDefinition::groupNumbers), 0);
}

void Entity::AddComponent(IComponent* component) {
    std::type_index type(typeid(*component));
    int id = ECSDefinition::GetComponentId(type);
    components[static_cast<size_t>(id)] = component;
    bits |= ECSDefinition::ComputeBit(id);
}

void Entity::RemoveComponent(IComponent* component) {
    RemoveSlot(ECSDefinition::GetComponentId(std::type_index(typeid(*component))));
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
