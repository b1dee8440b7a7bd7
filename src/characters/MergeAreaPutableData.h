#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on the merge area: it stays where it was let go.
class MergeAreaPutableData : public CharacterPutableData {
public:
    DropDecision Decide(Tamsel::Entity* entity, CharacterComponent* characterComponent,
                        const platform::RaycastHit& hit, GameStat* gameStat) const override;
};
