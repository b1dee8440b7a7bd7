/*
 * Sets up locks, highlights the affordable ones and opens them, by a paid tap or by a finished
 * building. Both ways go through StartUnlock, which sets isMoving and hands a routine to
 * onTweenActivate. The routine shrinks the visible lock, then reveals the object behind it or
 * opens the work spot's slots, and clears isLock at the end. The routines keep raw pointers to the
 * components, which must therefore outlive the animation.
 */
#include "economy/ObjectLockSystem.h"

// A component header, as game folders may share: a lock on a work spot opens its slots, and the
// slots are the spot's own data. No system of the characters is reached.
#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "economy/ObjectLockComponent.h"
#include "economy/ObjectLockGroup.h"
#include "economy/RefusedTap.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "services/TweenSystem.h"

namespace {

void Show(platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void Show(const platform::Transform* transform, bool shown) {
    if (transform) Show(transform->gameObject, shown);
}

// The easeInOut factor of an unlock at its counter, clamped to [0, 1].
float UnlockFactor(const ResourcesData* resources, float timeCount) {
    // Without resources the counter itself is the factor, a straight ramp that is full after one
    // second: 0.25 gives 0.25, 1.5 gives 1.
    return platform::Clamp01(resources ? resources->easeInOut.Evaluate(timeCount) : timeCount);
}

} // namespace

void ObjectLockSystem::SetupEvents() {
    gameEvent->onOneTouchEntityBegin +=
        [this](Tamsel::Entity* entity, glm::vec3 position, platform::RaycastHit hit) {
            OnOneTouchEntityBegin(entity, position, hit);
        };
    gameEvent->onFluctuateMoney += [this] { OnFluctuateMoney(); };
    gameEvent->onClearBuilding += [this] { OnClearBuilding(); };
}

// --- Set-up and highlight ----------------------------------------------------------------------

void ObjectLockSystem::OnLoaded() {
    entityManager->Foreach<ObjectLockGroup>([this](ObjectLockGroup& group) { SetupLock(*group.data1); });
}

// Brings the scene in line with isLock at once, with no animation and no event, so a lock that is
// already open starts out as its routine would have left it.
void ObjectLockSystem::SetupLock(ObjectLockComponent& lock) {
    if (!lock.isLock) {
        Show(lock.lockObjectTransform, false);
        if (!lock.isParts) Show(lock.lockSpotObjectTransform, true);
        // Slots carry their own isLock, so an open parts lock has to pass its state on to them
        // here.
        if (WorkSpotComponent* workSpot = lock.isParts ? lock.TargetWorkSpot() : nullptr)
            ObjectLockComponent::UnlockSlots(*workSpot);
        return;
    }
    if (!lock.isParts) Show(lock.lockSpotObjectTransform, false);
    // Price label and icon are alternatives: a Money lock shows the first, an OpenArea lock the
    // second.
    const bool forMoney = OpensBy(lock.lockType, LockTrigger::price);
    Show(lock.lockIcon, !forMoney);
    if (platform::Text* label = lock.moneyText) {
        Show(label->gameObject, forMoney);
        if (forMoney) label->text = "$ " + gameStat->ConvertNumberTextUnit(lock.requireMoney);
    }
}

void ObjectLockSystem::OnFluctuateMoney() {
    entityManager->Foreach<ObjectLockGroup>([this](ObjectLockGroup& group) {
        ObjectLockComponent& lock = *group.data1;
        if (!lock.isLock || !OpensBy(lock.lockType, LockTrigger::price)) return;
        // Uses the same limit as the tap: with a price of 500, a balance of 499 gives
        // defaultAdditive and 500 gives effectAdditive.
        SetHighlight(lock, gameStat->currentMoney >= lock.requireMoney ? effectAdditive : defaultAdditive);
    });
}

void ObjectLockSystem::SetHighlight(ObjectLockComponent& lock, float additive) {
    for (platform::Renderer* renderer : lock.renderers) {
        if (!renderer) continue;
        // Through the renderer's own block, so its other parameters stay as they are.
        renderer->GetPropertyBlock(materialPropertyBlock);
        materialPropertyBlock.SetFloat(AdditiveParam, additive);
        renderer->SetPropertyBlock(materialPropertyBlock);
    }
}

// --- Opening -----------------------------------------------------------------------------------

void ObjectLockSystem::OnOneTouchEntityBegin(Tamsel::Entity* entity, glm::vec3, platform::RaycastHit) {
    ObjectLockComponent* lock = entity ? entity->GetComponent<ObjectLockComponent>() : nullptr;
    // During the animation isLock is still true; without the isMoving test a second tap would
    // charge the price again.
    if (!lock || !lock->isLock || lock->isMoving) return;
    if (!OpensBy(lock->lockType, LockTrigger::price)) return;
    if (gameStat->currentMoney < lock->requireMoney) {
        Refuse(*lock);
        return;
    }
    // Stays null for a whole-object lock, which is how StartUnlock tells the two kinds apart.
    WorkSpotComponent* workSpot = nullptr;
    if (lock->isParts) {
        workSpot = lock->TargetWorkSpot();
        if (!workSpot) return; // nothing to open: the player keeps the money
    }
    // Has to come before onUnlockObject: it sets isMoving, and IsUnlockedForSave counts a moving
    // lock as open.
    StartUnlock(*lock, workSpot);
    // The lock is saved as open before the money is saved as spent, and not only when the
    // animation ends a second or two later: a game killed in between never loses the payment.
    gameEvent->onUnlockObject.Invoke();
    // The balance is not changed in this method; the price goes out with the event.
    gameEvent->onUnlockObjectByMoney.Invoke(lock->requireMoney);
}

void ObjectLockSystem::Refuse(ObjectLockComponent& lock) {
    // Sent for each refused tap, also while a shake runs; only the animation is limited to one at
    // a time.
    gameEvent->onRefusedPurchase.Invoke();
    if (lock.isRefusing) return; // the running shake already answers
    platform::Transform* shaken = lock.lockObjectTransform;
    // isRefusing is not set here: the routine gets its address, along with that of the x position
    // to shake, or null when there is no visible lock.
    platform::Routine routine = RefusedTap::ShakeIE(shaken ? &shaken->localPosition.x : nullptr, refusedShake,
                                                    lock.moneyText, &lock.isRefusing);
    gameEvent->onTweenActivate.Invoke(routine);
}

// One event opens all closed locks of this trigger: three of them start three routines but send a
// single onUnlockObject here, and each routine sends its own when it ends.
void ObjectLockSystem::OnClearBuilding() {
    bool started = false;
    entityManager->Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        ObjectLockComponent& lock = *group.data1;
        if (!OpensBy(lock.lockType, LockTrigger::finishedBuilding) || !lock.isLock || lock.isMoving) return;
        // A parts lock opens its slots; the whole-object routine would leave them closed.
        StartUnlock(lock, lock.isParts ? lock.TargetWorkSpot() : nullptr);
        started = true;
    });
    if (started) gameEvent->onUnlockObject.Invoke(); // one save for all of them
}

void ObjectLockSystem::StartUnlock(ObjectLockComponent& lock, WorkSpotComponent* workSpot) {
    lock.isMoving = true;
    platform::Routine routine = workSpot ? UnlockIEForParts(&lock, workSpot) : UnlockIE(&lock);
    gameEvent->onTweenActivate.Invoke(routine);
}

// Shared first half of both unlock routines. With no visible lock the loop still runs its full
// period, so what follows comes no sooner.
platform::Routine ObjectLockSystem::ShrinkLockIE(ObjectLockComponent* lock) {
    platform::Transform* lockObject = lock->lockObjectTransform;
    const glm::vec3 startScale = lockObject ? lockObject->localScale : zeroScale;
    float timeCount = 0.0f;
    while (timeCount < lockEffectPeriod) {
        if (lockObject)
            lockObject->localScale =
                platform::Lerp(startScale, zeroScale, UnlockFactor(gameStat->resourceData, timeCount));
        // Counted after the scale is set, so the first frame shows the factor at time 0.
        timeCount += TweenSystem::currentFrame();
        co_await platform::NextFrame{};
    }
    // The loop ends without drawing the final counter value, so the lock is switched off outright
    // instead of relying on its scale having reached zero.
    Show(lockObject, false);
}

platform::Routine ObjectLockSystem::UnlockIE(ObjectLockComponent* objectLockComponent) {
    co_await ShrinkLockIE(objectLockComponent);
    if (platform::Transform* spot = objectLockComponent->lockSpotObjectTransform) {
        // Read before the scale is zeroed, since the size set in the scene is the one to grow back
        // to. Zeroing comes before Show, or the object would flash up at full size.
        const glm::vec3 targetScale = spot->localScale;
        spot->localScale = zeroScale;
        Show(spot, true);
        float timeCount = 0.0f;
        while (timeCount < lockEffectPeriod) {
            spot->localScale =
                platform::Lerp(zeroScale, targetScale, UnlockFactor(gameStat->resourceData, timeCount));
            timeCount += TweenSystem::currentFrame();
            co_await platform::NextFrame{};
        }
    }
    // Cleared only now, after both animations; IsUnlockedForSave gave true all along, first
    // through isMoving and from here through isLock.
    objectLockComponent->isLock = false;
    objectLockComponent->isMoving = false;
    gameEvent->onUnlockObject.Invoke();
}

// Has no reveal stage: the slots open in one step as soon as the lock has shrunk away.
platform::Routine ObjectLockSystem::UnlockIEForParts(ObjectLockComponent* objectLockComponent,
                                                     WorkSpotComponent* workSpotComponent) {
    co_await ShrinkLockIE(objectLockComponent);
    objectLockComponent->isLock = false;
    objectLockComponent->isMoving = false;
    // Done before the event, so its listeners already find the slots open.
    ObjectLockComponent::UnlockSlots(*workSpotComponent);
    gameEvent->onUnlockObject.Invoke();
}
