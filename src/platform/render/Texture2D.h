#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

class RenderTexture;

// The format a texture was asked for. The CPU copy is always 8-bit RGBA; the float formats also
// keep float channels (a half float one rounded to half precision).
enum class TextureFormat : int { ARGB32, RGBA32, RGB24, RGBAHalf, RGBAFloat };
constexpr bool IsFloatFormat(TextureFormat f) {
    return f == TextureFormat::RGBAHalf || f == TextureFormat::RGBAFloat;
}

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
};

// width * height, throwing std::invalid_argument for a negative size or one too large to hold.
size_t CheckedPixelCount(int width, int height);

// A 2D texture held on the CPU: 8-bit RGBA, rows bottom to top (row 0 is the bottom, as on screen).
class Texture2D {
public:
    std::string name;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    std::vector<std::uint8_t> pixels;   // width * height * 4 bytes
    std::vector<glm::vec4> floatPixels; // float formats only: width * height, beside the bytes
    bool mipChain = false;
    bool linear = false; // colour space of the data; nothing converts here
    // Bumped by Apply so the backend knows to upload again.
    std::uint64_t revision = 0;

    Texture2D() = default;
    // Starts transparent black. Throws std::invalid_argument for a negative or too large size.
    Texture2D(int w, int h, TextureFormat f = TextureFormat::RGBA32, bool mipChain = false,
              bool linear = false);

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Colours in [0, 1]; out-of-range channels are clamped (float formats keep them as they are).
    // Throw std::out_of_range outside the texture.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::vec4 color);
    glm::u8vec4 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, glm::u8vec4 color);

    // Copies the `source` rectangle of an RGBA8 image (rows bottom to top) to (destX, destY).
    // Whatever falls outside the image or this texture is skipped.
    void ReadPixels(const std::uint8_t* rgba, int imageWidth, int imageHeight, RectInt source, int destX,
                    int destY);
    // The same from a render texture; channels are clamped to [0, 1] and rounded (float formats
    // also keep the floats).
    void ReadPixels(const RenderTexture& source, RectInt rect, int destX, int destY);
    // From the active render target (RenderTexture::active), or the current frame on screen when
    // none is active (ScreenCapture; nothing is read where no frame is drawn).
    void ReadPixels(RectInt rect, int destX, int destY);

    void Apply() { ++revision; }

private:
    size_t Offset(int x, int y, const char* what) const;
    void Store(size_t pixel, glm::vec4 value);
};

} // namespace platform
