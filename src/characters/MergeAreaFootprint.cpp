/*
 * Computes the usable half size of the merge area and clamps positions to it around the area's
 * middle.
 */
#include "characters/MergeAreaFootprint.h"

#include "core/Entity.h"
#include "game/GameStat.h"
#include "platform/physics/Collider.h"

#include <algorithm>

glm::vec2 MergeAreaFootprint::HalfReach(glm::vec3 size) {
    const auto reach = [](float extent) {
        const float half = 0.5f * std::max(extent, 0.0f);
        // A width of 10 gives 5 - 0.6 = 4.4; a width of 2 gives 1 - 0.4 = 0.6, the share being
        // smaller.
        return half - std::min(margin, maxMarginShare * half);
    };
    return {reach(size.x), reach(size.z)};
}

glm::vec3 MergeAreaFootprint::Keep(const GameStat& gameStat, glm::vec3 p) {
    if (!gameStat.mergeAreaEntity || !gameStat.mergeAreaCollider) return p;
    const glm::vec3 middle = gameStat.mergeAreaEntity->transform->GetPosition();
    const glm::vec2 reach = HalfReach(gameStat.mergeAreaCollider->GetBounds().Size());
    p.x = std::clamp(p.x, middle.x - reach.x, middle.x + reach.x);
    // The reach's y holds depth, hence its use with z.
    p.z = std::clamp(p.z, middle.z - reach.y, middle.z + reach.y);
    return p;
}
