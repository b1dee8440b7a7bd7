#pragma once

#include "core/Entity.h"
#include "core/IComponent.h"
#include "platform/assets/JsonFields.h"
#include "platform/scene/SceneBehaviour.h"
#include "platform/scene/SceneObject.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Tamsel {

// Placed on every scene object (in a level or a template) that is to become an entity. Holds the
// designer's component objects and owns the entity built from them. Made from the SlabPool, and so
// is the list's array (a few pointers: the general heap's header and rounding would double it).
class EntityComponent : public platform::SceneBehaviour, public PooledAllocation {
public:
    std::vector<std::unique_ptr<IComponent>, PoolAllocator<std::unique_ptr<IComponent>>> components;
    std::unique_ptr<Entity> owner; // null until ToEntity

    // Room for two from the start: most entities carry one or two components, and the list's
    // array then never moves while they are added.
    EntityComponent() { components.reserve(2); }

    // Builds the entity once (a later call returns the same one) and sets each component's owner.
    // It does not announce the entity: the caller raises onSpawnedEntity when it is to take part.
    Entity* ToEntity();

    template <class T>
    T* FindComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    template <class V>
    void Fields(V& v) {
        v("components", components);
    }
};

} // namespace Tamsel

namespace platform {

// A component reference in content names the scene object whose EntityComponent holds it.
template <class T>
requires std::is_base_of_v<Tamsel::IComponent, T>
struct ReferenceTraits<T> {
    static T* FindOn(SceneObject* object) {
        auto* ec = object->GetBehaviour<Tamsel::EntityComponent>();
        return ec ? ec->FindComponent<T>() : nullptr;
    }
    static const SceneObject* ObjectOf(const T* component) {
        return component->owner ? component->owner->gameObject : nullptr;
    }
};

} // namespace platform
