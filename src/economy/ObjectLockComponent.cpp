/*
 * Follows a parts lock to its work spot, opens that spot's slots and rejects a negative price in
 * content.
 */
#include "economy/ObjectLockComponent.h"

#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "platform/assets/JsonFields.h"

#include <string>

// Gives null when the target or its owner entity is missing, so callers must test the result.
WorkSpotComponent* ObjectLockComponent::TargetWorkSpot() const {
    Tamsel::Entity* target = targetLockSpot ? targetLockSpot->owner.get() : nullptr;
    return target ? target->GetComponent<WorkSpotComponent>() : nullptr;
}

void ObjectLockComponent::UnlockSlots(WorkSpotComponent& workSpot) {
    for (CharacterWorkingSpot& slot : workSpot.characterWorkingSpots)
        slot.isLock = false;
}

void ObjectLockComponent::CheckContent(platform::ReadContext& ctx) const {
    if (requireMoney >= 0) return;
    platform::ReadContext::Scope field(ctx, "requireMoney");
    ctx.Fail("expected a price of 0 or more, found " + std::to_string(requireMoney));
}
