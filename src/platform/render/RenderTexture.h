#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

enum class RenderTextureFormat : int { ARGB32, ARGBHalf, ARGBFloat, ARGBInt, Depth, RFloat, RHalf, Default };

// Each channel rounded to the nearest 16-bit float (what a half float target keeps).
glm::vec4 RoundToHalf(glm::vec4 value);

// A render target held on the CPU as float RGBA, whatever its format (the format is what the GPU
// side would use); half float formats keep what a half float holds: writes are rounded to it.
// Row 0 is the bottom row. Compute kernels write into it.
class RenderTexture {
public:
    // The target that reads (Texture2D::ReadPixels) come from; none is the screen.
    static inline RenderTexture* active = nullptr;

    std::string name;
    int width = 0;
    int height = 0;
    int depth = 0; // depth buffer bits
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    bool enableRandomWrite = false;
    std::vector<glm::vec4> pixels;

    RenderTexture() = default;
    // Throws std::invalid_argument for a negative or too large size.
    RenderTexture(int w, int h, int depthBits = 0, RenderTextureFormat f = RenderTextureFormat::ARGB32);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = default;
    RenderTexture& operator=(const RenderTexture&) = default;

    // The storage is made with the texture; these keep the usual life cycle readable. Release
    // drops the pixels (and stops the texture being the active target).
    bool Create();
    void Release();
    bool IsCreated() const {
        return pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Throw std::out_of_range outside the texture.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::vec4 value);
    void Clear(glm::vec4 value = glm::vec4(0.0f));

    bool IsHalf() const {
        return format == RenderTextureFormat::ARGBHalf || format == RenderTextureFormat::RHalf;
    }
};

} // namespace platform
