#include "economy/ObjectLockComponent.h"

#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"

WorkSpotComponent* ObjectLockComponent::TargetWorkSpot() const {
    Tamsel::Entity* target = targetLockSpot ? targetLockSpot->owner.get() : nullptr;
    return target ? target->GetComponent<WorkSpotComponent>() : nullptr;
}

void ObjectLockComponent::UnlockSlots(WorkSpotComponent& workSpot) {
    for (CharacterWorkingSpot& slot : workSpot.characterWorkingSpots)
        slot.isLock = false;
}
