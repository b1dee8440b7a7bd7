/*
 * Finds the whole pixels a rectangle covers, and cuts the rest of a frame into blocks that do not
 * overlap. The cutting is a sweep: the cover's y bounds split the frame into bands, and each band
 * is walked left to right, emitting the gaps. A gap as wide as one in the band below extends that
 * block instead of adding another.
 */
#include "platform/sdl/PixelCover.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

// A pixel bound inside [0, limit]; NaN lands on 0.
int Bound(double v, int limit) {
    if (!(v > 0.0)) return 0;
    // Compared before the cast, since converting a double beyond int's range is undefined.
    return v >= limit ? limit : static_cast<int>(v);
}

} // namespace

PixelRect PixelsInside(const Rect& rect, int width, int height) {
    const double x = rect.x, y = rect.y;
    // Near edges round up and far edges down: x 1.5 with width 3 gives [2, 4).
    PixelRect r{Bound(std::ceil(x), width), Bound(std::ceil(y), height),
                Bound(std::floor(x + rect.width), width), Bound(std::floor(y + rect.height), height)};
    return r.Empty() ? PixelRect{} : r;
}

void PixelsOutside(std::span<const PixelRect> cover, int width, int height, std::vector<PixelRect>& out) {
    out.clear();
    if (width <= 0 || height <= 0) return;
    std::vector<PixelRect> rects;
    // With no cover these two edges alone yield one block, the whole frame.
    std::vector<int> edges = {0, height};
    for (const PixelRect& c : cover) {
        const PixelRect r{std::clamp(c.x0, 0, width), std::clamp(c.y0, 0, height), std::clamp(c.x1, 0, width),
                          std::clamp(c.y1, 0, height)};
        if (!r.Empty()) rects.push_back(r);
    }
    if (rects.size() > mostCover) {
        const auto area = [](const PixelRect& r) { return static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0); };
        std::nth_element(rects.begin(), rects.begin() + mostCover, rects.end(),
                         [&](const PixelRect& a, const PixelRect& b) { return area(a) > area(b); });
        rects.resize(mostCover);
    }
    for (const PixelRect& r : rects) {
        edges.push_back(r.y0);
        edges.push_back(r.y1);
    }
    std::sort(edges.begin(), edges.end());
    // A repeated edge would make a band of no height, and empty blocks.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });

    // Between two neighbouring edges every rectangle spans the whole band or none of it.
    std::vector<size_t> open, stillOpen; // blocks of `out` that reach the band's bottom
    // Cover [2, 4) x [1, 3) in a 6 x 4 frame gives bands 0-1, 1-3 and 3-4, and four blocks.
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int bottom = edges[e], top = edges[e + 1];
        stillOpen.clear();
        const auto emit = [&](int x0, int x1) {
            for (const size_t i : open)
                if (out[i].x0 == x0 && out[i].x1 == x1) {
                    out[i].y1 = top;
                    stillOpen.push_back(i);
                    return;
                }
            stillOpen.push_back(out.size());
            out.push_back({x0, bottom, x1, top});
        };
        int x = 0;
        for (const PixelRect& r : rects) {
            if (r.y0 > bottom || r.y1 < top) continue;
            if (r.x0 > x) emit(x, r.x0);
            // The maximum matters when rectangles overlap: after [0, 10), a nested [2, 5) must not
            // pull x back.
            x = std::max(x, r.x1);
        }
        if (x < width) emit(x, width);
        open.swap(stillOpen);
    }
}

} // namespace platform::sdl
