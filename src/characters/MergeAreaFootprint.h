#pragma once

#include <glm/glm.hpp>

class GameStat;

// Where free workers may stand on the merge area: its collider's footprint around the area's
// middle, less a border, so that no body hangs over the edge (onto the fence behind it, or under
// the buttons in front of it).
struct MergeAreaFootprint {
    // Kept clear inside each edge: about half the width of a worker of the middle levels (1 to 1.9
    // wide); the biggest lean a little over the edge rather than crowd a small area's middle.
    static constexpr float margin = 0.6f;
    // Never more than this share of the half size: a small area keeps some room in its middle.
    static constexpr float maxMarginShare = 0.4f;

    // Half the usable width (x) and depth (z) of an area whose collider bounds are `size`.
    static glm::vec2 HalfReach(glm::vec3 size);
    // `p` moved into the footprint (x and z only); a point inside it comes back unchanged.
    static glm::vec3 Keep(const GameStat& gameStat, glm::vec3 p);
};
