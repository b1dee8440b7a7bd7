#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
#include "economy/LockType.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"

#include <vector>

class WorkSpotComponent;

namespace platform {
struct ReadContext;
}

// Makes an entity a lock: of a whole object, or (isParts) of the slots of a work spot.
class ObjectLockComponent : public Tamsel::IComponent {
public:
    LockType lockType = LockType::Money;
    bool isLock = false;                                    // the one saved state
    std::vector<platform::Renderer*> renderers;             // get the affordability highlight
    platform::Transform* lockObjectTransform = nullptr;     // the visible lock
    platform::Transform* lockSpotObjectTransform = nullptr; // revealed when a whole-object lock opens
    int requireMoney = 0;
    platform::Text* moneyText = nullptr; // world label with the price of a Money lock
    platform::SceneObject* lockIcon = nullptr;
    bool isMoving = false;   // an unlock animation is under way
    bool isRefusing = false; // its refusal shake is under way (runtime)
    bool isParts = false;
    Tamsel::EntityComponent* targetLockSpot = nullptr; // the work spot a parts lock covers

    // What the saved record holds for this lock: open from the moment it is paid for (or its
    // building finished), while the animation still plays, so a game closed meanwhile keeps it.
    bool IsUnlockedForSave() const { return !isLock || isMoving; }
    // The work spot of targetLockSpot's entity, or none.
    WorkSpotComponent* TargetWorkSpot() const;
    // Opens every slot of the spot: what an unlocked parts lock means for it.
    static void UnlockSlots(WorkSpotComponent& workSpot);
    // Content check: a price below 0 would pay the player for opening the lock.
    void CheckContent(platform::ReadContext& ctx) const;

    template <class V>
    void Fields(V& v) {
        v("lockType", lockType);
        v("isLock", isLock);
        v("renderers", renderers);
        v("lockObjectTransform", lockObjectTransform);
        v("lockSpotObjectTransform", lockSpotObjectTransform);
        v("requireMoney", requireMoney);
        v("moneyText", moneyText);
        v("lockIcon", lockIcon);
        v("isParts", isParts);
        v("targetLockSpot", targetLockSpot);
    }
};
