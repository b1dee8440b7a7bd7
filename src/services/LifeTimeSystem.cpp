/*
 * Ages each entity of the lifetime group by the frame's delta and raises onRemovedEntity once its
 * count reaches its lifetime, so 3.0 expires at 3.0.
 */
#include "services/LifeTimeSystem.h"

#include "core/EntityManager.h"
#include "game/GameEvent.h"
#include "services/LifeTimeGroup.h"

void LifeTimeSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<LifeTimeGroup>([this, deltaTime](LifeTimeGroup& group) {
        LifeTimeComponent* life = group.lifeTimeComponent;
        life->timeCount += deltaTime;
        // Not reset here: the next announcement restarts it (LifeTimeGroup::Init).
        if (life->timeCount >= life->lifetime) gameEvent->onRemovedEntity.Invoke(life->owner);
    });
}
