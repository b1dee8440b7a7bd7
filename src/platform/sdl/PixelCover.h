#pragma once

#include "platform/ui/Screen.h"

#include <cstddef>
#include <span>
#include <vector>

namespace platform::sdl {

// A block of whole pixels, [x0, x1) x [y0, y1), origin at the bottom left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelRect&) const = default;
};

// The pixels that opaque parts of the interface paint over completely, where what lies below
// them (the stretch of a scaled scene) need not be drawn.

// The pixels wholly inside `rect` (in pixels) within a width x height frame. A pixel only partly
// inside is left out: it is never taken for painted when the rectangle may miss its centre.
PixelRect PixelsInside(const Rect& rect, int width, int height);

// Rectangles over the width x height frame outside every rectangle of `cover`, each pixel in
// exactly one of them, in bands from the bottom; blocks of one width above each other are joined.
// The work grows with the square of the cover's rectangles: of more than `mostCover`, only the
// largest are kept out, and the pixels under the others are in the rectangles returned.
constexpr size_t mostCover = 64;
void PixelsOutside(std::span<const PixelRect> cover, int width, int height, std::vector<PixelRect>& out);

} // namespace platform::sdl
