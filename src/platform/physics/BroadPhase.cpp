#include "platform/physics/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

bool HasNaN(const Bounds& b) {
    return glm::any(glm::isnan(b.center)) || glm::any(glm::isnan(b.extents));
}

// The axis along which the boxes' centres spread most: the fewest boxes share an interval there.
int SweepAxis(std::span<const Bounds> bounds) {
    glm::dvec3 sum(0.0), squares(0.0);
    int counted = 0;
    for (const Bounds& b : bounds) {
        if (!(std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z))) continue;
        const glm::dvec3 c(b.center);
        sum += c;
        squares += c * c;
        ++counted;
    }
    if (counted == 0) return 0;
    const glm::dvec3 spread = squares - sum * sum / static_cast<double>(counted);
    return spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
}

} // namespace

void BroadPhase::Meet(std::vector<std::uint32_t>& open, const Entry& next, std::span<const Bounds> bounds,
                      std::vector<BoundsPair>& pairs) const {
    size_t kept = 0;
    for (std::uint32_t k : open) {
        const Entry& other = entries[k];
        if (other.hi < next.lo) continue; // ends before this and every later one starts
        open[kept++] = k;
        if (!bounds[other.index].Intersects(bounds[next.index])) continue;
        pairs.emplace_back(std::min(other.index, next.index), std::max(other.index, next.index));
    }
    open.resize(kept);
}

void BroadPhase::FindPairs(std::span<const Bounds> bounds, std::span<const char> wanted,
                           std::vector<BoundsPair>& pairs) {
    pairs.clear();
    const int axis = SweepAxis(bounds);
    constexpr float inf = std::numeric_limits<float>::infinity();
    entries.clear();
    for (std::uint32_t i = 0; i < bounds.size(); ++i) {
        const Bounds& b = bounds[i];
        if (HasNaN(b)) continue; // every comparison with it fails
        const float c = b.center[axis], e = b.extents[axis];
        // Intersects compares centre distance with summed extents; the interval ends round on
        // their own, so they are widened by a few units in the last place. Only candidates come
        // from the sweep: the exact test below decides.
        const float margin = (std::abs(c) + e) * 1e-5f;
        float lo = c - e - margin, hi = c + e + margin;
        if (std::isnan(lo)) lo = -inf; // an infinite centre and extent: reaches everything
        if (std::isnan(hi)) hi = inf;
        entries.push_back({lo, hi, i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.lo < b.lo || (a.lo == b.lo && a.index < b.index);
    });

    // Two lists of open intervals, so boxes nobody wants never walk each other: a pile of them in
    // one place would otherwise cost the square of the pile. Closed intervals leave a list when
    // it is next walked; each leaves once.
    const bool filtered = !wanted.empty();
    openWanted.clear();
    openOthers.clear();
    for (std::uint32_t n = 0; n < entries.size(); ++n) {
        const Entry& next = entries[n];
        const bool nextWanted = !filtered || wanted[next.index];
        Meet(openWanted, next, bounds, pairs);
        if (nextWanted) Meet(openOthers, next, bounds, pairs);
        (nextWanted ? openWanted : openOthers).push_back(n);
    }
    std::sort(pairs.begin(), pairs.end());
}

} // namespace platform
