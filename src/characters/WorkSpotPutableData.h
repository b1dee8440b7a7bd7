#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on a work spot: the first free unlocked slot takes it; a full spot merges
// it with a worker of its kind; a locked spot refuses it.
class WorkSpotPutableData : public CharacterPutableData {
public:
    DropDecision Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                        const platform::RaycastHit& hit, GameStat* gameStat) const override;
};
