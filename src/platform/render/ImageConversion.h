#pragma once

#include "platform/render/Texture2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ImageConversion {
public:
    // PNG bytes of the texture with its alpha, top row first so the image shows upright. Empty
    // for an empty texture or when encoding fails.
    static std::vector<std::uint8_t> EncodeToPNG(const Texture2D& texture);
    // Replaces the texture's size and pixels with a decoded PNG (or any format stb_image reads).
    // False, leaving the texture as it was, when the bytes are not an image.
    static bool LoadImage(Texture2D& texture, const std::vector<std::uint8_t>& bytes);
    // Encodes and writes, replacing any file at `path`. False when nothing could be written.
    static bool WritePNG(const std::string& path, const Texture2D& texture);
};

} // namespace platform
