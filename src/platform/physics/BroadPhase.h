#pragma once

#include "platform/physics/Bounds.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform {

using BoundsPair = std::pair<std::uint32_t, std::uint32_t>; // indices, first < second

// Finds the pairs of boxes that intersect (Bounds::Intersects: touching faces count), sweeping
// along the axis the boxes spread most on, so a frame costs a sort of the boxes plus the pairs
// that overlap on that axis with a wanted box in them, instead of every pair. The result is
// exactly what testing every pair gives, in ascending (first, second) order. With `wanted` given
// (one flag per box), only pairs with at least one wanted box are kept; without, all are wanted.
// A box with a NaN in it meets nothing.
class BroadPhase {
public:
    void FindPairs(std::span<const Bounds> bounds, std::span<const char> wanted,
                   std::vector<BoundsPair>& pairs);

private:
    struct Entry {
        float lo, hi; // on the sweep axis, widened so rounding cannot lose a pair
        std::uint32_t index;
    };
    // Kept between frames so a step allocates nothing once the scene has settled.
    std::vector<Entry> entries;
    // Entries whose interval may still reach the next ones: the wanted, and the rest.
    std::vector<std::uint32_t> openWanted, openOthers;

    // Pairs `next` with the open entries it overlaps; drops those that closed before it.
    void Meet(std::vector<std::uint32_t>& open, const Entry& next, std::span<const Bounds> bounds,
              std::vector<BoundsPair>& pairs) const;
};

} // namespace platform
