// The decision tables of the three drop strategies.
#include "characters/CharacterPutableData.h"

#include "characters/CharacterComponent.h"
#include "characters/CharacterPutableComponent.h"
#include "characters/MergeAreaComponent.h"
#include "characters/MergeAreaPutableData.h"
#include "characters/MergeCandidate.h"
#include "characters/OtherCharacterPutableData.h"
#include "characters/WorkSpotComponent.h"
#include "characters/WorkSpotPutableData.h"
#include "core/Entity.h"
#include "economy/ObjectLockComponent.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"

bool MergeAreaPutableData::OnTouchCharacterEnded(Tamsel::Entity* entity,
                                                 CharacterComponent* characterComponent,
                                                 const platform::RaycastHit& hit, GameStat*,
                                                 Tamsel::GameEvent* gameEvent) {
    if (!entity->GetComponent<MergeAreaComponent>()) return false;
    gameEvent->onCharacterPutMergeArea.Invoke(characterComponent, hit.point);
    return true;
}

bool OtherCharacterPutableData::OnTouchCharacterEnded(Tamsel::Entity* entity,
                                                      CharacterComponent* characterComponent,
                                                      const platform::RaycastHit& hit, GameStat* gameStat,
                                                      Tamsel::GameEvent* gameEvent) {
    CharacterComponent* held = characterComponent;
    CharacterComponent* other = entity->GetComponent<CharacterComponent>();
    // A worker is never its own partner, whatever the layers let the ray hit.
    if (!other || other == held || other->currentState == CharacterState::Effect) return false;

    WorkSpotComponent* workSpot = other->currentWorkSpot;
    if (other->characterType != held->characterType || !HasNextLevel(held->characterType)) {
        // No merge: a drop on a worker counts as a drop on its work spot.
        Tamsel::Entity* spotEntity = workSpot ? workSpot->owner : nullptr;
        auto* putable = spotEntity ? spotEntity->GetComponent<CharacterPutableComponent>() : nullptr;
        if (!putable || !putable->characterPutableData) return false;
        return putable->characterPutableData->OnTouchCharacterEnded(spotEntity, held, hit, gameStat,
                                                                    gameEvent);
    }
    if (workSpot)
        if (CharacterWorkingSpot* slot = gameStat->GetExistWorkSpot(other, workSpot)) {
            gameEvent->onCharacterPutWorkingOtherCharacter.Invoke(held, other, slot);
            return true;
        }
    gameEvent->onCharacterPutFreeOtherCharacter.Invoke(held, other);
    return true;
}

bool WorkSpotPutableData::OnTouchCharacterEnded(Tamsel::Entity* entity,
                                                CharacterComponent* characterComponent,
                                                const platform::RaycastHit&, GameStat* gameStat,
                                                Tamsel::GameEvent* gameEvent) {
    CharacterComponent* held = characterComponent;
    auto* workSpot = entity->GetComponent<WorkSpotComponent>();
    if (!workSpot) return false;
    if (const auto* lock = entity->GetComponent<ObjectLockComponent>(); lock && lock->isLock) return false;
    if (CharacterWorkingSpot* slot = gameStat->GetFreeWorkSpot(held, workSpot)) {
        gameEvent->onCharacterPutFreeWorkSpot.Invoke(held, workSpot, slot);
        return true;
    }
    CharacterComponent* worker = gameStat->GetSameTypeWorkingCharacter(held, workSpot);
    if (!worker || worker == held || !HasNextLevel(held->characterType)) return false;
    gameEvent->onCharacterPutFullWorkingSpot.Invoke(held, worker,
                                                    gameStat->GetExistWorkSpot(worker, workSpot));
    return true;
}
