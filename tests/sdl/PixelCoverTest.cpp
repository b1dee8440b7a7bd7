/*
 * Checks how a frame is cut into whole pixels: PixelsOutside must tile what a cover leaves free,
 * and PixelsInside must shrink a float rectangle to the pixels wholly within it. The tiling is
 * compared pixel by pixel with a plain count over the rectangles, so the frames are kept small. No
 * window is needed.
 */
#include "platform/sdl/PixelCover.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using platform::Rect;
using platform::sdl::PixelRect;
using platform::sdl::PixelsInside;
using platform::sdl::PixelsOutside;

namespace {

// How many of the rectangles hold the pixel.
int CountOver(const std::vector<PixelRect>& rects, int x, int y) {
    // Edges are half open: {3, 2, 8, 6} holds columns 3 to 7 and rows 2 to 5. Touching rectangles
    // thus share no pixel, and empty or inverted ones hold none.
    int n = 0;
    for (const PixelRect& r : rects)
        n += x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
    return n;
}

bool Covers(const std::vector<PixelRect>& rects, int x, int y) {
    return CountOver(rects, x, y) > 0;
}

} // namespace

// Every pixel of the frame is either under the cover or in exactly one of the rectangles outside.
TEST(PixelCover, OutsideTilesWhatTheCoverLeavesEachPixelOnce) {
    const int w = 13, h = 9;
    struct Case {
        const char* what;
        std::vector<PixelRect> cover;
        size_t rects; // 0: not checked
    };
    // One in the middle leaves a full-width band below, one above, and a piece on either side: 4.
    // Side by side from column 0, the two leave nothing on the left and no seam between them: 3.
    const std::vector<Case> cases = {
        {"no cover", {}, 1},
        {"one in the middle", {{3, 2, 8, 6}}, 4},
        {"two overlapping", {{1, 1, 6, 5}, {4, 3, 10, 8}}, 0},
        {"two side by side in one band", {{0, 2, 4, 5}, {4, 2, 9, 5}}, 3},
        {"one above the other, touching", {{2, 0, 6, 3}, {2, 3, 6, 7}}, 0},
        {"the whole frame", {{0, 0, w, h}}, 0},
        {"reaching out of the frame", {{-5, -2, 4, 3}, {10, 6, 40, 40}}, 0},
        {"empty and inverted ones", {{3, 3, 3, 8}, {7, 5, 2, 1}}, 1},
        {"the same twice", {{5, 5, 7, 7}, {5, 5, 7, 7}}, 4},
        {"one pixel", {{6, 4, 7, 5}}, 4},
    };
    for (const Case& c : cases) {
        std::vector<PixelRect> out;
        PixelsOutside(c.cover, w, h, out);
        for (const PixelRect& r : out)
            EXPECT_FALSE(r.Empty()) << c.what;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(CountOver(out, x, y), Covers(c.cover, x, y) ? 0 : 1)
                    << c.what << " at " << x << ", " << y;
            }
        if (c.rects) {
            EXPECT_EQ(out.size(), c.rects) << c.what << ": bands of one width are joined";
        }
    }
    // Starts with a rectangle in it to show that old contents are cleared, even when there is
    // nothing to add.
    std::vector<PixelRect> out = {{1, 1, 2, 2}};
    PixelsOutside({}, 0, 5, out);
    EXPECT_TRUE(out.empty()) << "an empty frame";
}

// Past the bound the smallest rectangles of the cover are not kept out: each pixel is still in
// one rectangle at most, and none under the largest.
TEST(PixelCover, OutsideOfManyKeepsOutTheLargest) {
    const int w = 40, h = 30;
    // The hundred added below are single pixels on even columns and rows, such as {6, 2, 7, 3} for
    // i = 23. They end at row 8, so none touches another or the large one, which starts at row 10.
    std::vector<PixelRect> cover = {{10, 10, 30, 20}};
    for (int i = 0; i < 100; ++i)
        cover.push_back({i % 20 * 2, i / 20 * 2, i % 20 * 2 + 1, i / 20 * 2 + 1});
    std::vector<PixelRect> out;
    PixelsOutside(cover, w, h, out);
    int kept = 0; // one-pixel rectangles kept out
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int n = CountOver(out, x, y);
            EXPECT_LE(n, 1) << x << ", " << y;
            if (Covers({cover[0]}, x, y)) {
                EXPECT_EQ(n, 0) << x << ", " << y;
            } else if (n == 0) {
                EXPECT_TRUE(Covers(cover, x, y)) << x << ", " << y;
                ++kept;
            }
        }
    // The large rectangle takes one of the mostCover places. With 100 small ones this can hold
    // only while mostCover is at most 101.
    EXPECT_EQ(kept, static_cast<int>(platform::sdl::mostCover) - 1);
}

TEST(PixelCover, InsideKeepsOnlyWholePixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Rect rect;
        PixelRect want;
    };
    // Lower edges round up and upper edges down: 2.5 to 6.5 gives 3 to 6, while 2.2 to 3.1 gives 3
    // to 3, which is empty. Endless sizes stop at the frame's edge.
    const std::vector<Case> cases = {
        {"on pixel edges", {2, 3, 4, 2}, {2, 3, 6, 5}},
        {"between them", {2.5f, 3.01f, 4, 2}, {3, 4, 6, 5}},
        {"narrower than a pixel", {2.2f, 3, 0.9f, 5}, {}},
        {"out of the frame", {-4, -4, 30, 30}, {0, 0, 20, 10}},
        {"not a number", {nan, 1, 4, 4}, {}},
        {"endless", {1, 1, inf, 4}, {1, 1, 20, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelsInside(c.rect, 20, 10), c.want) << c.what;
}
