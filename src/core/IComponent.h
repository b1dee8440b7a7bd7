#pragma once

#include "core/SlabPool.h"

namespace Tamsel {

class Entity;

// Base of every component type: plain data, no behaviour. Components are owned by the
// EntityComponent that lists them; `owner` is set once that EntityComponent builds its entity.
// Components made with new come from the SlabPool, beside the others of their size.
class IComponent : public PooledAllocation {
public:
    using ReflectionRoot = IComponent;

    Entity* owner = nullptr;

    IComponent() = default;
    // Copies go through the type registry, which leaves `owner` to the new entity.
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;
    virtual ~IComponent() = default;
};

} // namespace Tamsel
