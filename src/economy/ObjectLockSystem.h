#pragma once

#include "platform/physics/RaycastHit.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Shader.h"
#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"

#include <glm/glm.hpp>

class ObjectLockComponent;
class WorkSpotComponent;

namespace Tamsel {
class Entity;
}

// Shows, sells and opens the level's locks: the look of each lock at load, the highlight of the
// price locks the player can afford, the payment at a tap, and the unlock animations. A lock that
// is moving has been paid for (or its building finished): it is open for the saved record at
// once, and nothing starts it a second time.
class ObjectLockSystem : public Tamsel::AGameSystem {
public:
    static constexpr float lockEffectPeriod = 1.0f; // seconds of each half of an unlock
    static constexpr float defaultAdditive = 0.0f;
    static constexpr float effectAdditive = 0.6f; // a lock the player can afford
    static constexpr float refusedShake = 0.08f;  // how far a refused lock swings, in world units

    static inline const int AdditiveParam = platform::Shader::PropertyToID("_Additive");

    glm::vec3 zeroScale{0.0f};
    platform::MaterialPropertyBlock materialPropertyBlock; // reused for every highlight

    void SetupEvents() override;
    // Shows every lock as its (restored) state says.
    void OnLoaded() override;

    void OnOneTouchEntityBegin(Tamsel::Entity* entity, glm::vec3 position, platform::RaycastHit hit);
    void OnFluctuateMoney();
    // Opens every lock still closed that a finished building opens, all at once.
    void OnClearBuilding();

    // Shrinks the lock away, then grows the unlocked object in.
    platform::Routine UnlockIE(ObjectLockComponent* objectLockComponent);
    // Shrinks the lock away, then opens the slots of the work spot.
    platform::Routine UnlockIEForParts(ObjectLockComponent* objectLockComponent,
                                       WorkSpotComponent* workSpotComponent);

private:
    void SetupLock(ObjectLockComponent& lock);
    void SetHighlight(ObjectLockComponent& lock, float additive);
    void StartUnlock(ObjectLockComponent& lock, WorkSpotComponent* workSpot);
    platform::Routine ShrinkLockIE(ObjectLockComponent* lock);
    // A tap on a price lock the balance does not cover: raises the refusal, shakes the lock.
    void Refuse(ObjectLockComponent& lock);
};
