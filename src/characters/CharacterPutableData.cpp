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

namespace {

// Leaves the kind at None, so Raise fires nothing and returns false, yet still names the held
// worker.
DropDecision Refused(CharacterComponent* held) {
    DropDecision d;
    d.held = held;
    return d;
}

// Fills just the fields that accepted decisions share; the caller then adds those its event passes
// on, such as the point, partner or slot.
DropDecision Decided(DropDecision::Kind kind, CharacterComponent* held, Tamsel::Entity* target) {
    DropDecision d;
    d.kind = kind;
    d.held = held;
    d.target = target;
    return d;
}

} // namespace

// Passes on what Decide stored and looks nothing up again. There is no default case: a new kind
// without its own case would return true, so the drop would count as handled though no event was
// raised.
bool DropDecision::Raise(Tamsel::GameEvent& gameEvent) const {
    switch (kind) {
    case Kind::None:
        return false;
    case Kind::MergeArea:
        gameEvent.onCharacterPutMergeArea.Invoke(held, point);
        break;
    case Kind::FreeOtherCharacter:
        gameEvent.onCharacterPutFreeOtherCharacter.Invoke(held, other);
        break;
    case Kind::WorkingOtherCharacter:
        gameEvent.onCharacterPutWorkingOtherCharacter.Invoke(held, other, slot);
        break;
    case Kind::FreeWorkSpot:
        gameEvent.onCharacterPutFreeWorkSpot.Invoke(held, workSpot, slot);
        break;
    case Kind::FullWorkingSpot:
        gameEvent.onCharacterPutFullWorkingSpot.Invoke(held, other, slot);
        break;
    }
    return true;
}

DropDecision CharacterPutableData::DecideFor(Tamsel::Entity* entity, CharacterComponent* held,
                                             const platform::RaycastHit& hit, GameStat* gameStat) {
    // A null entity is accepted and refused, which lets a strategy pass on a work spot that may
    // not exist without checking first.
    auto* putable = entity ? entity->GetComponent<CharacterPutableComponent>() : nullptr;
    if (!putable || !putable->characterPutableData) return Refused(held);
    return putable->characterPutableData->Decide(entity, held, hit, gameStat);
}

DropDecision MergeAreaPutableData::Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                          const platform::RaycastHit& hit, GameStat*) const {
    if (!entity->GetComponent<MergeAreaComponent>()) return Refused(characterComponent);
    DropDecision d = Decided(DropDecision::Kind::MergeArea, characterComponent, entity);
    // The point is the raw ray hit; nothing here pulls it in from the area's edge.
    d.point = hit.point;
    return d;
}

DropDecision OtherCharacterPutableData::Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                               const platform::RaycastHit& hit, GameStat* gameStat) const {
    CharacterComponent* held = characterComponent;
    CharacterComponent* other = entity->GetComponent<CharacterComponent>();
    // A worker is never its own partner, whatever the layers let the ray hit.
    if (!other || other == held || other->currentState == CharacterState::Effect) return Refused(held);

    // Both outcomes below need the spot: a drop that can't merge is passed on to it, and a merge
    // looks up the partner's slot in it.
    WorkSpotComponent* workSpot = other->currentWorkSpot;
    // Two workers of the top kind match but have no next level, so they take this branch too. If
    // the partner stands free there is no spot, the entity passed on is null, and the drop is
    // refused.
    if (other->characterType != held->characterType || !HasNextLevel(held->characterType))
        // No merge: a drop on a worker counts as a drop on its work spot.
        return DecideFor(workSpot ? workSpot->owner : nullptr, held, hit, gameStat);
    DropDecision d = Decided(DropDecision::Kind::FreeOtherCharacter, held, entity);
    d.other = other;
    // The decision becomes a working merge only if the spot yields the partner's slot; otherwise
    // it stays a free merge with a null slot.
    if (workSpot)
        if (CharacterWorkingSpot* slot = gameStat->GetExistWorkSpot(other, workSpot)) {
            d.kind = DropDecision::Kind::WorkingOtherCharacter;
            d.slot = slot;
        }
    return d;
}

DropDecision WorkSpotPutableData::Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                         const platform::RaycastHit&, GameStat* gameStat) const {
    CharacterComponent* held = characterComponent;
    auto* workSpot = entity->GetComponent<WorkSpotComponent>();
    if (!workSpot) return Refused(held);
    // Checked before both slot lookups, so a locked spot neither seats the held worker nor offers
    // one of its own for merging here.
    if (const auto* lock = entity->GetComponent<ObjectLockComponent>(); lock && lock->isLock)
        return Refused(held);
    // A free slot wins over a merge: a spot with one empty slot and one worker of the held kind
    // seats the newcomer.
    if (CharacterWorkingSpot* slot = gameStat->GetFreeWorkSpot(held, workSpot)) {
        DropDecision d = Decided(DropDecision::Kind::FreeWorkSpot, held, entity);
        d.workSpot = workSpot;
        d.slot = slot;
        return d;
    }
    // Reached only when no slot is free for the held worker. The lookup's answer is compared with
    // the held worker, so that it can't become its own partner.
    CharacterComponent* worker = gameStat->GetSameTypeWorkingCharacter(held, workSpot);
    if (!worker || worker == held || !HasNextLevel(held->characterType)) return Refused(held);
    // The worker it would merge with is what lights up, not the whole spot.
    DropDecision d = Decided(DropDecision::Kind::FullWorkingSpot, held, worker->owner);
    d.other = worker;
    d.workSpot = workSpot;
    d.slot = gameStat->GetExistWorkSpot(worker, workSpot);
    return d;
}
