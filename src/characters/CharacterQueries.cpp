/*
 * Finds a worker's level by searching the list of kinds in order.
 */
#include "characters/CharacterComponent.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Random.h"

#include <algorithm>

int LevelOf(const ResourcesData* resources, const CharacterComponent* ch) {
    if (!resources) return -1;
    const auto& kinds = resources->mergeableTypes;
    const auto it = std::find(kinds.begin(), kinds.end(), ch->characterType);
    // The level counts from zero: the third kind in the list gives 2.
    return it == kinds.end() ? -1 : static_cast<int>(it - kinds.begin());
}
