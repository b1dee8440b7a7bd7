/*
 * Holds a render target's texels in CPU memory and rounds writes for the half float formats. The
 * texture counts as created while the pixel count equals width times height, and single-pixel
 * access checks that too. Release and destruction both reset the shared active pointer if it names
 * this texture, so it does not dangle.
 */
#include "platform/render/RenderTexture.h"

#include "platform/render/Texture2D.h"

#include <algorithm>
#include <glm/gtc/packing.hpp>
#include <stdexcept>
#include <string>

namespace platform {

glm::vec4 RoundToHalf(glm::vec4 value) {
    glm::vec4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = glm::unpackHalf1x16(glm::packHalf1x16(value[c]));
    return out;
}

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat f)
    : width(w), height(h), depth(depthBits), format(f) {
    pixels.assign(CheckedPixelCount(w, h), glm::vec4(0.0f));
}

RenderTexture::~RenderTexture() {
    if (active == this) active = nullptr;
}

bool RenderTexture::Create() {
    // Storage of the right size keeps its contents; otherwise it is made anew, filled with zeros.
    if (!IsCreated()) pixels.assign(CheckedPixelCount(width, height), glm::vec4(0.0f));
    return true;
}

void RenderTexture::Release() {
    pixels.clear();
    // Clearing alone would keep the capacity; this asks for the memory to be given back.
    pixels.shrink_to_fit();
    if (active == this) active = nullptr;
}

glm::vec4 RenderTexture::GetPixel(int x, int y) const {
    if (!Contains(x, y) || !IsCreated())
        throw std::out_of_range("RenderTexture::GetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside '" + name + "'");
    // Rows follow one another: at width 4, (1, 2) is element 9. Widening before the multiplication
    // avoids int overflow.
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void RenderTexture::SetPixel(int x, int y, glm::vec4 value) {
    if (!Contains(x, y) || !IsCreated())
        throw std::out_of_range("RenderTexture::SetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside '" + name + "'");
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
        IsHalf() ? RoundToHalf(value) : value;
}

void RenderTexture::Clear(glm::vec4 value) {
    std::fill(pixels.begin(), pixels.end(), IsHalf() ? RoundToHalf(value) : value);
}

} // namespace platform
