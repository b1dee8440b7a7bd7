#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// A soft shadow on the ground: an ellipse about `at`.
struct ShadowBlob {
    glm::vec3 at;
    glm::vec2 reach; // half-axes along world x and z
    float alpha;
};

// Folds every blob that lies wholly inside a larger one into the first such one, largest first (a
// worker's head and arms over its body): its darkness joins that blob's as the two layers would
// have blended, and it is not drawn. Each blob is a screenful of blended pixels at worst, and a
// body casts from every part.
//
// The blobs kept so far are filed in a grid over the frame's blobs, under every cell their box
// covers, so a blob is tested only against those whose box covers its centre: the cost grows with
// the blobs, not with their square. The grid's storage is kept from frame to frame.
class ShadowBlobMerger {
public:
    void Merge(std::vector<ShadowBlob>& blobs);

    // The larger half-axis: blobs are taken largest first.
    static float Outer(const ShadowBlob& b);
    // Whether the ellipse of `inner` lies inside that of `outer`: the corners of the box round
    // the inner one do.
    static bool Contains(const ShadowBlob& outer, const ShadowBlob& inner);

private:
    std::vector<std::vector<std::uint32_t>> cells; // kept blobs by cell, in the order kept
    std::vector<std::uint32_t> wide;               // kept blobs over too many cells to file
};

} // namespace platform::sdl
