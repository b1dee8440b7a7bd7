/*
 * Shrinks a list of shadow ellipses in place by folding those that lie inside another into it.
 * Merge sorts by Outer, sizes a grid from the centres, then walks the list once: a blob looks in
 * the cell of its centre, Contains decides, and it either darkens its container or is kept and
 * filed for the blobs that follow. Kept blobs are compacted to the front and not moved again, so
 * the filed indices stay valid.
 */
#include "platform/sdl/ShadowBlobMerger.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

// A blob filed under more cells than this is tested against every blob instead.
constexpr int mostCellsFiled = 16;

} // namespace

float ShadowBlobMerger::Outer(const ShadowBlob& b) {
    return std::max(b.reach.x, b.reach.y);
}

bool ShadowBlobMerger::Contains(const ShadowBlob& outer, const ShadowBlob& inner) {
    const glm::vec2 centre(inner.at.x - outer.at.x, inner.at.z - outer.at.z);
    for (const glm::vec2 corner : {glm::vec2(1, 1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(-1, -1)}) {
        // Dividing by the outer half-axes turns the outer ellipse into a unit circle. This is
        // stricter than true containment: with a shared centre, a circle of 0.7 in one of 1 passes
        // (0.98), one of 0.8 fails (1.28).
        const glm::vec2 p = (centre + corner * inner.reach) / outer.reach;
        if (glm::dot(p, p) > 1.0f) return false;
    }
    return true;
}

void ShadowBlobMerger::Merge(std::vector<ShadowBlob>& blobs) {
    if (blobs.size() < 2) return;
    // A container must be kept before the blobs it holds are tested. Equal sizes stay in input
    // order.
    std::stable_sort(blobs.begin(), blobs.end(),
                     [](const ShadowBlob& a, const ShadowBlob& b) { return Outer(a) > Outer(b); });
    // About one blob centre a cell, over the box of the centres.
    glm::vec2 low(blobs[0].at.x, blobs[0].at.z), high = low;
    for (const ShadowBlob& b : blobs) {
        low = glm::min(low, glm::vec2(b.at.x, b.at.z));
        high = glm::max(high, glm::vec2(b.at.x, b.at.z));
    }
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(blobs.size()))), 1, 256);
    // Keeps the cell size above zero when the centres share an x or z.
    const glm::vec2 size = glm::max(high - low, glm::vec2(1e-4f));
    const glm::vec2 perCell = size / static_cast<float>(side);
    // Clamped before the conversion: a caster whose place is not a number lands in the first cell.
    const auto axisCell = [&](float at, float from, float per) {
        const float f = (at - from) / per;
        return f >= 0.0f ? (f < static_cast<float>(side) ? static_cast<int>(f) : side - 1) : 0;
    };
    const auto cellOf = [&](float x, float z) {
        return glm::ivec2(axisCell(x, low.x, perCell.x), axisCell(z, low.y, perCell.y));
    };
    cells.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (auto& cell : cells)
        cell.clear();
    wide.clear();

    std::uint32_t kept = 0;
    for (size_t i = 0; i < blobs.size(); ++i) {
        const ShadowBlob blob = blobs[i];
        const glm::ivec2 c = cellOf(blob.at.x, blob.at.z);
        const std::vector<std::uint32_t>& filed = cells[static_cast<size_t>(c.y * side + c.x)];
        // The first kept blob that holds this one, in the order kept: both lists run in it.
        ShadowBlob* container = nullptr;
        for (size_t f = 0, w = 0; !container && (f < filed.size() || w < wide.size());) {
            // Takes the lower index from two ascending lists, as a merge step does.
            const bool fromFiled = w == wide.size() || (f < filed.size() && filed[f] < wide[w]);
            const std::uint32_t k = fromFiled ? filed[f++] : wide[w++];
            if (Contains(blobs[k], blob)) container = &blobs[k];
        }
        if (container) {
            // The light let through multiplies: alphas 0.5 and 0.4 give 1 - 0.5 * 0.6 = 0.7.
            container->alpha = 1.0f - (1.0f - container->alpha) * (1.0f - blob.alpha);
            continue;
        }
        blobs[kept] = blob;
        const glm::ivec2 a = cellOf(blob.at.x - blob.reach.x, blob.at.z - blob.reach.y);
        const glm::ivec2 b = cellOf(blob.at.x + blob.reach.x, blob.at.z + blob.reach.y);
        // A box of 4 by 4 cells is filed; one of 5 by 4 goes to the wide list.
        if ((b.x - a.x + 1) * (b.y - a.y + 1) > mostCellsFiled) {
            wide.push_back(kept);
        } else {
            for (int z = a.y; z <= b.y; ++z)
                for (int x = a.x; x <= b.x; ++x)
                    cells[static_cast<size_t>(z * side + x)].push_back(kept);
        }
        ++kept;
    }
    blobs.resize(kept);
}

} // namespace platform::sdl
