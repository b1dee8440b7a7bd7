/*
 * Keeps an image in CPU memory as bytes, with a second array of floats beside them for float
 * formats, and copies rectangles into it from raw RGBA8 data, a render texture or the screen.
 * Single-pixel access goes through Offset, which checks the coordinates and yields a byte index,
 * and writes then go through Store, which updates both arrays together. Rectangle copies are first
 * cut down by ClipCopy, so their loops meet only coordinates inside both images. Nothing here
 * changes the revision counter, so a caller has to finish its writes with Apply for the backend to
 * see them.
 */
#include "platform/render/Texture2D.h"

#include "platform/render/RenderTexture.h"
#include "platform/render/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace platform {

size_t CheckedPixelCount(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is negative");
    // A generous cap (16k x 16k) keeps width * height * 16 bytes far from overflow.
    constexpr long long maxPixels = 1LL << 28;
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int and could slip past
    // the limit. A zero side gives a count of 0 and is accepted.
    const long long count = static_cast<long long>(width) * height;
    if (count > maxPixels)
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is too large");
    return static_cast<size_t>(count);
}

namespace {
std::uint8_t ToByte(float v) {
    // Written as a negated comparison because every comparison with NaN is false. In between,
    // values round to nearest: 0.5 gives 127.5, which becomes 128.
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Clips a copy of `w` x `h` from (sx, sy) in a source to (dx, dy) in a destination. Wide
// arithmetic: callers may pass any int.
bool ClipCopy(int srcW, int srcH, int dstW, int dstH, int& sx, int& sy, int& dx, int& dy, int& w, int& h) {
    long long s[2] = {sx, sy}, d[2] = {dx, dy}, len[2] = {w, h};
    const long long srcSize[2] = {srcW, srcH}, dstSize[2] = {dstW, dstH};
    for (int i = 0; i < 2; ++i) {
        // The larger overhang past a left or bottom edge moves both rectangles, keeping source and
        // destination aligned. With s = -2, d = 1, length 5, a source of 10 and a destination of
        // 4, the shift is 2, so s = 0, d = 3 and the length is min(3, 10, 1) = 1.
        const long long shift = std::max({0LL, -s[i], -d[i]});
        s[i] += shift;
        d[i] += shift;
        len[i] = std::min({len[i] - shift, srcSize[i] - s[i], dstSize[i] - d[i]});
        // Also catches a zero or negative requested size. The caller's values are still unchanged
        // at this point.
        if (len[i] <= 0) return false;
    }
    // Now every value lies within a texture's size, so it fits an int again.
    sx = static_cast<int>(s[0]);
    sy = static_cast<int>(s[1]);
    dx = static_cast<int>(d[0]);
    dy = static_cast<int>(d[1]);
    w = static_cast<int>(len[0]);
    h = static_cast<int>(len[1]);
    return true;
}
} // namespace

Texture2D::Texture2D(int w, int h, TextureFormat f, bool mips, bool isLinear)
    : width(w), height(h), format(f), mipChain(mips), linear(isLinear) {
    // Checked before either array is allocated, so a bad size throws without reserving memory.
    const size_t count = CheckedPixelCount(w, h);
    pixels.assign(count * 4, 0);
    if (IsFloatFormat(f)) floatPixels.assign(count, glm::vec4(0.0f));
}

void Texture2D::Store(size_t pixel, glm::vec4 value) {
    for (int c = 0; c < 4; ++c)
        pixels[pixel * 4 + static_cast<size_t>(c)] = ToByte(value[c]);
    // Byte formats leave floatPixels empty, so this test is false for them. The float copy takes
    // the unclamped value, so 2.0 is stored as 255 in the bytes but stays 2.0 here.
    if (pixel < floatPixels.size())
        floatPixels[pixel] = format == TextureFormat::RGBAHalf ? RoundToHalf(value) : value;
}

size_t Texture2D::Offset(int x, int y, const char* what) const {
    if (!Contains(x, y))
        throw std::out_of_range(std::string("Texture2D::") + what + ": (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") outside '" + name + "' of " + std::to_string(width) +
                                " x " + std::to_string(height));
    // Counts bytes, not pixels: (2, 1) in a texture 4 wide gives (1 * 4 + 2) * 4 = 24. Callers
    // divide by 4 to index floatPixels or to call Store.
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

glm::u8vec4 Texture2D::GetPixel32(int x, int y) const {
    const size_t o = Offset(x, y, "GetPixel32");
    return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
}

void Texture2D::SetPixel32(int x, int y, glm::u8vec4 color) {
    Store(Offset(x, y, "SetPixel32") / 4, glm::vec4(color) / 255.0f);
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
    const size_t o = Offset(x, y, "GetPixel");
    // Floats win where they exist, since the bytes have lost range and precision.
    if (o / 4 < floatPixels.size()) return floatPixels[o / 4];
    return glm::vec4(GetPixel32(x, y)) / 255.0f;
}

void Texture2D::SetPixel(int x, int y, glm::vec4 color) {
    Store(Offset(x, y, "SetPixel") / 4, color);
}

void Texture2D::ReadPixels(const std::uint8_t* rgba, int imageWidth, int imageHeight, RectInt source,
                           int destX, int destY) {
    int sx = source.x, sy = source.y, w = source.width, h = source.height;
    // Comes before the null check, so an empty image may be passed with a null pointer.
    if (imageWidth <= 0 || imageHeight <= 0) return;
    if (!rgba) throw std::invalid_argument("Texture2D::ReadPixels: no image data");
    if (!ClipCopy(imageWidth, imageHeight, width, height, sx, sy, destX, destY, w, h)) return;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from =
            rgba +
            (static_cast<size_t>(sy + row) * static_cast<size_t>(imageWidth) + static_cast<size_t>(sx)) * 4;
        const size_t o = Offset(destX, destY + row, "ReadPixels");
        // Both sides hold a row as contiguous RGBA bytes, so one copy moves it whole; the clipping
        // above keeps it from running into the next row.
        std::memcpy(&pixels[o], from, static_cast<size_t>(w) * 4);
        for (int col = 0; col < w && !floatPixels.empty(); ++col)
            floatPixels[o / 4 + static_cast<size_t>(col)] =
                glm::vec4(
                    glm::u8vec4(from[col * 4], from[col * 4 + 1], from[col * 4 + 2], from[col * 4 + 3])) /
                255.0f;
    }
}

void Texture2D::ReadPixels(const RenderTexture& source, RectInt rect, int destX, int destY) {
    int sx = rect.x, sy = rect.y, w = rect.width, h = rect.height;
    if (!source.IsCreated()) return;
    if (!ClipCopy(source.width, source.height, width, height, sx, sy, destX, destY, w, h)) return;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const glm::vec4 v =
                source.pixels[static_cast<size_t>(sy + row) * static_cast<size_t>(source.width) +
                              static_cast<size_t>(sx + col)];
            // Store does the clamping and rounding for the bytes and keeps the float copy in step.
            Store(Offset(destX + col, destY + row, "ReadPixels") / 4, v);
        }
}

void Texture2D::ReadPixels(RectInt rect, int destX, int destY) {
    if (RenderTexture::active) {
        ReadPixels(*RenderTexture::active, rect, destX, destY);
        return;
    }
    const Texture2D frame = ScreenCapture::CaptureScreenshotAsTexture();
    // An empty frame has width 0 and leaves this texture untouched. The local frame owns the
    // bytes, so they stay valid throughout the call.
    if (frame.width > 0) ReadPixels(frame.pixels.data(), frame.width, frame.height, rect, destX, destY);
}

} // namespace platform
