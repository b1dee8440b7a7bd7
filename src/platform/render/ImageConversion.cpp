/*
 * Converts textures to and from encoded image bytes through stb, with four 8-bit channels per
 * pixel. Both directions reverse the row order, so an image that is encoded and loaded again keeps
 * its orientation. WritePNG builds on EncodeToPNG and takes an empty result as failure.
 */
#include "platform/render/ImageConversion.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

// stb_image and stb_image_write come compiled in the system libstb that the platform links.

namespace platform {

namespace {
// Write callback for stb; the context is the output vector, and appending works for any number of
// calls.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

std::vector<std::uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    std::vector<std::uint8_t> png;
    const size_t rowBytes = static_cast<size_t>(texture.width) * 4;
    // The size must match exactly, because the row copies below read width * 4 bytes for every
    // row.
    if (texture.width <= 0 || texture.height <= 0 || texture.pixels.size() != rowBytes * texture.height)
        return png;
    // Our rows run bottom to top, PNG rows top to bottom.
    std::vector<std::uint8_t> flipped(texture.pixels.size());
    // With a height of 3, row 0 goes to row 2 and row 1 stays.
    for (int y = 0; y < texture.height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(texture.height - 1 - y) * rowBytes],
                    &texture.pixels[static_cast<size_t>(y) * rowBytes], rowBytes);
    if (!stbi_write_png_to_func(Append, &png, texture.width, texture.height, 4, flipped.data(),
                                static_cast<int>(rowBytes)))
        png.clear();
    return png;
}

bool ImageConversion::LoadImage(Texture2D& texture, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return false;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(h - 1 - y) * rowBytes],
                    data + static_cast<size_t>(y) * rowBytes, rowBytes);
    stbi_image_free(data);
    // The texture is first changed here, after decoding has succeeded. Apply comes last, when size
    // and pixels agree.
    texture.width = w;
    texture.height = h;
    texture.pixels = std::move(pixels);
    texture.Apply();
    return true;
}

bool ImageConversion::WritePNG(const std::string& path, const Texture2D& texture) {
    const std::vector<std::uint8_t> png = EncodeToPNG(texture);
    // Checked before the file is opened, so a failed encode does not truncate an existing file.
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes buffered bytes, so the test below also catches errors that appear only then.
    out.close();
    return !out.fail();
}

} // namespace platform
