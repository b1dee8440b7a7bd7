#pragma once

#include "platform/physics/Contacts.h"
#include "platform/scene/SceneBehaviour.h"

#include <functional>

namespace Tamsel {
class Entity;
}

// Hands the trigger contacts of its object's colliders to a callback, with the entity it names.
class TriggerHandler : public platform::SceneBehaviour, public platform::ContactReceiver {
public:
    Tamsel::Entity* entity = nullptr;
    std::function<void(Tamsel::Entity*, platform::Collider*)> onTriggerEnter;

    void OnTriggerEnter(platform::Collider* other) override {
        if (onTriggerEnter) onTriggerEnter(entity, other);
    }
};
