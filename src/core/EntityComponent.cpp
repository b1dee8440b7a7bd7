/*
 * Turns the listed components into one Entity whose slots point at them, while the list keeps
 * owning the objects.
 */
#include "core/EntityComponent.h"

#include <stdexcept>

namespace Tamsel {

Entity* EntityComponent::ToEntity() {
    if (owner) return owner.get();
    auto entity = Entity::Make(components.size()); // room for all: no block is made again
    entity->gameObject = gameObject;
    entity->transform = transform;
    owner = std::move(entity);
    for (auto& component : components) {
        if (!component) throw std::invalid_argument("EntityComponent holds an empty component slot");
        // Of two components with the same type, the later one takes the slot.
        owner->AddComponent(component.get());
        component->owner = owner.get();
    }
    return owner.get();
}

} // namespace Tamsel
