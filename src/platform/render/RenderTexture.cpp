#include "platform/render/RenderTexture.h"

#include "platform/render/Texture2D.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat f)
    : width(w), height(h), depth(depthBits), format(f) {
    pixels.assign(CheckedPixelCount(w, h), glm::vec4(0.0f));
}

glm::vec4 RenderTexture::GetPixel(int x, int y) const {
    if (!Contains(x, y))
        throw std::out_of_range("RenderTexture::GetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside '" + name + "'");
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void RenderTexture::SetPixel(int x, int y, glm::vec4 value) {
    if (!Contains(x, y))
        throw std::out_of_range("RenderTexture::SetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside '" + name + "'");
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = value;
}

void RenderTexture::Clear(glm::vec4 value) {
    std::fill(pixels.begin(), pixels.end(), value);
}

} // namespace platform
