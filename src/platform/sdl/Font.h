#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sdl {

// One glyph placed on the screen: pixel corners (y up) and atlas coordinates, tight to its ink.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// A TrueType font rasterised by stb_truetype into one atlas texture per pixel size and rim
// width, baked the first time they are asked for and kept. The atlas is two channels: red, the
// letter's coverage; green, that coverage grown by the rim's width, so a label and its rim are
// one layer of quads. Covers Latin text and common punctuation; other characters show as '?'.
// Needs a current GL context.
class Font {
public:
    struct Atlas;

    // Throws std::runtime_error when the file cannot be read or is not a font.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static const char* DefaultPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

    // Bakes the atlas the first time (tens of milliseconds for a big size with a rim).
    // `rimPixels`: the rim's width in the atlas's pixels; 0 for none.
    const Atlas& AtlasFor(int pixelSize, int rimPixels = 0);
    static GLuint Texture(const Atlas& atlas);
    static float LineHeight(const Atlas& atlas);
    static float Ascent(const Atlas& atlas);
    // How far past a glyph's ink its rim reaches, in the atlas's pixels (its texels).
    static float RimMargin(const Atlas& atlas);
    static float TexelSize(const Atlas& atlas);

    // Width in pixels of one line of UTF-8 text (stops at a newline).
    float LineWidth(const Atlas& atlas, std::string_view line) const;
    // Appends one quad per visible character of a line starting on the baseline at (x, y),
    // y up; returns the pen's x after the line.
    float LayoutLine(const Atlas& atlas, std::string_view line, float x, float y,
                     std::vector<GlyphQuad>& out) const;

    int AtlasCount() const { return static_cast<int>(atlases.size()); }

private:
    float Kern(const Atlas& atlas, char32_t a, char32_t b) const;

    std::vector<unsigned char> data;
    struct Info;
    std::unique_ptr<Info> info;
    std::map<std::pair<int, int>, std::unique_ptr<Atlas>> atlases; // by size and rim

    void BakeRim(Atlas& atlas, std::vector<unsigned char>& pixels) const;
};

// Decodes the UTF-8 character at text[i] and moves i past it; malformed bytes give U+FFFD.
char32_t NextCodepoint(std::string_view text, size_t& i);

} // namespace platform::sdl
