#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
#include "economy/LockType.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

// Makes an entity a lock: of a whole object, or (isParts) of the slots of a work spot.
class ObjectLockComponent : public Tamsel::IComponent {
public:
    LockType lockType = LockType::Money;
    bool isLock = false; // the one saved state
    // renderers: added with the renderer
    platform::Transform* lockObjectTransform = nullptr;     // the visible lock
    platform::Transform* lockSpotObjectTransform = nullptr; // revealed when a whole-object lock opens
    int requireMoney = 0;
    // moneyText: added with the UI text label
    platform::SceneObject* lockIcon = nullptr;
    bool isMoving = false; // an unlock animation is under way
    bool isParts = false;
    Tamsel::EntityComponent* targetLockSpot = nullptr; // the work spot a parts lock covers

    template <class V>
    void Fields(V& v) {
        v("lockType", lockType);
        v("isLock", isLock);
        v("lockObjectTransform", lockObjectTransform);
        v("lockSpotObjectTransform", lockSpotObjectTransform);
        v("requireMoney", requireMoney);
        v("lockIcon", lockIcon);
        v("isParts", isParts);
        v("targetLockSpot", targetLockSpot);
    }
};
