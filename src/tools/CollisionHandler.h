#pragma once

#include "platform/physics/Contacts.h"
#include "platform/scene/SceneBehaviour.h"

#include <functional>

namespace Tamsel {
class Entity;
}

// Hands the collisions of its object's colliders to a callback, with the entity it names.
class CollisionHandler : public platform::SceneBehaviour, public platform::ContactReceiver {
public:
    Tamsel::Entity* entity = nullptr;
    std::function<void(Tamsel::Entity*, const platform::Collision&)> onCollisionEnter;

    void OnCollisionEnter(const platform::Collision& collision) override {
        if (onCollisionEnter) onCollisionEnter(entity, collision);
    }
};
