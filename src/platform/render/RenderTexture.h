#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

enum class RenderTextureFormat : int { ARGB32, ARGBHalf, ARGBFloat, ARGBInt, Depth, RFloat, RHalf, Default };

// A render target held on the CPU as float RGBA, whatever its format (the format is what the GPU
// side would use). Row 0 is the bottom row. Compute kernels write into it.
class RenderTexture {
public:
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

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Throw std::out_of_range outside the texture.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::vec4 value);
    void Clear(glm::vec4 value = glm::vec4(0.0f));
};

} // namespace platform
