#pragma once

#include "core/Entity.h"
#include "platform/assets/DataAsset.h"
#include "platform/physics/RaycastHit.h"

#include <glm/glm.hpp>

class CharacterComponent;
class GameStat;
class WorkSpotComponent;
struct CharacterWorkingSpot;
namespace Tamsel {
class GameEvent;
}

// What letting a held worker go over a place would do, decided before anything changes. The drop
// raises the event of its kind; while the worker is still held, the same answer lights up the
// place that would take it.
struct DropDecision {
    enum class Kind {
        None,                  // refused: the worker goes back
        MergeArea,             // onCharacterPutMergeArea(held, point)
        FreeOtherCharacter,    // onCharacterPutFreeOtherCharacter(held, other)
        WorkingOtherCharacter, // onCharacterPutWorkingOtherCharacter(held, other, slot)
        FreeWorkSpot,          // onCharacterPutFreeWorkSpot(held, workSpot, slot)
        FullWorkingSpot,       // onCharacterPutFullWorkingSpot(held, other, slot)
    };
    Kind kind = Kind::None;
    CharacterComponent* held = nullptr;
    CharacterComponent* other = nullptr; // the merge partner
    WorkSpotComponent* workSpot = nullptr;
    CharacterWorkingSpot* slot = nullptr;
    glm::vec3 point{0.0f};
    Tamsel::Entity* target = nullptr; // the merge area, the partner or the work spot

    bool Handled() const { return kind != Kind::None; }
    // Raises the decision's event; false for a refusal.
    bool Raise(Tamsel::GameEvent& gameEvent) const;
};

// The drop strategy of a place a held worker can be released on. Each operation returns true when
// it has handled the drop; the base handles nothing. A strategy decides in Decide, which changes
// nothing, and OnTouchCharacterEnded carries that decision out.
class CharacterPutableData : public platform::DataAsset {
public:
    virtual bool OnTouchCharacterMoved(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                       const platform::RaycastHit& hit, GameStat* gameStat,
                                       Tamsel::GameEvent* gameEvent) {
        (void)entity, (void)characterComponent, (void)hit, (void)gameStat, (void)gameEvent;
        return false;
    }
    virtual bool OnTouchCharacterStayed(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                        const platform::RaycastHit& hit, GameStat* gameStat,
                                        Tamsel::GameEvent* gameEvent) {
        (void)entity, (void)characterComponent, (void)hit, (void)gameStat, (void)gameEvent;
        return false;
    }
    virtual bool OnTouchCharacterEnded(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                       const platform::RaycastHit& hit, GameStat* gameStat,
                                       Tamsel::GameEvent* gameEvent) {
        return Decide(entity, characterComponent, hit, gameStat).Raise(*gameEvent);
    }
    virtual DropDecision Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                                const platform::RaycastHit& hit, GameStat* gameStat) const {
        (void)entity, (void)hit, (void)gameStat;
        DropDecision refused;
        refused.held = characterComponent;
        return refused;
    }

    // The decision of the strategy the entity carries; a refusal when it carries none.
    static DropDecision DecideFor(Tamsel::Entity* entity, CharacterComponent* held,
                                  const platform::RaycastHit& hit, GameStat* gameStat);
};
