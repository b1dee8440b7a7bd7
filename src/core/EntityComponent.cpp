#include "core/EntityComponent.h"

#include <stdexcept>

namespace Tamsel {

Entity* EntityComponent::ToEntity() {
    if (owner) return owner.get();
    auto entity = std::make_unique<Entity>();
    entity->gameObject = gameObject;
    entity->transform = transform;
    owner = std::move(entity);
    for (auto& component : components) {
        if (!component) throw std::invalid_argument("EntityComponent holds an empty component slot");
        owner->AddComponent(component.get());
        component->owner = owner.get();
    }
    return owner.get();
}

} // namespace Tamsel
