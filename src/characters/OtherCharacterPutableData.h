#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on another worker: the same kind merges; any other drop on a worker
// counts as a drop on its work spot.
class OtherCharacterPutableData : public CharacterPutableData {
public:
    DropDecision Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                        const platform::RaycastHit& hit, GameStat* gameStat) const override;
};
