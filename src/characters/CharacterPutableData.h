#pragma once

#include "core/Entity.h"
#include "platform/assets/DataAsset.h"
#include "platform/physics/RaycastHit.h"

class CharacterComponent;
class GameStat;
namespace Tamsel {
class GameEvent;
}

// The drop strategy of a place a held worker can be released on. Each operation returns true when
// it has handled the drop; the base handles nothing.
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
        (void)entity, (void)characterComponent, (void)hit, (void)gameStat, (void)gameEvent;
        return false;
    }
};
