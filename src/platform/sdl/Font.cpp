#include "platform/sdl/Font.h"

#include "platform/log/Log.h"
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

// stb_truetype is compiled into the system libstb the platform links.

namespace platform::sdl {

namespace {

struct CodeRange {
    int first, count;
};
// ASCII, Latin-1 and Latin Extended-A, general punctuation (dashes, quotes, bullet, ellipsis),
// the euro sign and the arrows.
constexpr CodeRange ranges[] = {{32, 95}, {160, 224}, {0x2010, 0x18}, {0x20AC, 1}, {0x2190, 4}};
constexpr int maxAtlasSide = 4096;
constexpr int maxPixelSize = 256;
constexpr int maxRimPixels = 16;

} // namespace

struct Font::Info {
    stbtt_fontinfo font{};
};

struct Font::Atlas {
    GLuint texture = 0;
    int side = 0, rim = 0;
    float scale = 0.0f, ascent = 0.0f, lineHeight = 0.0f;
    std::vector<std::vector<stbtt_packedchar>> chars; // per range
};

char32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c > 0xF4) return U'\uFFFD';
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return U'\uFFFD';
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

Font::Font(const std::string& path) : info(std::make_unique<Info>()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("font '" + path + "' cannot be opened");
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info->font, data.data(), offset))
        throw std::runtime_error("font '" + path + "' is not a TrueType font");
}

Font::~Font() {
    for (auto& [size, atlas] : atlases)
        if (atlas->texture) glDeleteTextures(1, &atlas->texture);
}

const Font::Atlas& Font::AtlasFor(int pixelSize, int rimPixels) {
    pixelSize = std::clamp(pixelSize, 1, maxPixelSize);
    rimPixels = std::clamp(rimPixels, 0, maxRimPixels);
    auto found = atlases.find({pixelSize, rimPixels});
    if (found != atlases.end()) return *found->second;

    auto atlas = std::make_unique<Atlas>();
    atlas->rim = rimPixels;
    // Room for the rim of each glyph and one clear pixel beyond it, so neither the rim nor
    // linear filtering reaches a neighbour.
    const int padding = 2 * rimPixels + 2;
    int glyphs = 0;
    for (const CodeRange& r : ranges)
        glyphs += r.count;
    const float cell =
        static_cast<float>(pixelSize) * 0.8f + static_cast<float>(padding); // a typical glyph box
    int side = 128;
    while (side < maxAtlasSide && static_cast<float>(side) * static_cast<float>(side) < cell * cell * glyphs)
        side *= 2;

    std::vector<unsigned char> pixels;
    std::vector<stbtt_pack_range> packRanges(std::size(ranges));
    for (;;) {
        pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        atlas->chars.assign(std::size(ranges), {});
        for (size_t i = 0; i < std::size(ranges); ++i) {
            atlas->chars[i].assign(static_cast<size_t>(ranges[i].count), stbtt_packedchar{});
            packRanges[i] = {};
            packRanges[i].font_size = static_cast<float>(pixelSize);
            packRanges[i].first_unicode_codepoint_in_range = ranges[i].first;
            packRanges[i].num_chars = ranges[i].count;
            packRanges[i].chardata_for_range = atlas->chars[i].data();
        }
        stbtt_pack_context pack;
        bool packed = false;
        if (stbtt_PackBegin(&pack, pixels.data(), side, side, 0, padding, nullptr)) {
            packed = stbtt_PackFontRanges(&pack, data.data(), 0, packRanges.data(),
                                          static_cast<int>(packRanges.size())) != 0;
            stbtt_PackEnd(&pack);
        }
        if (packed) break;
        if (side >= maxAtlasSide) {
            Log::Warning("font size " + std::to_string(pixelSize) + " with a rim of " +
                         std::to_string(rimPixels) + " px does not fit a " + std::to_string(side) +
                         " px atlas; some characters are missing");
            break;
        }
        side *= 2;
    }
    atlas->side = side;
    // Characters the font lacks show as '?'.
    const stbtt_packedchar question = atlas->chars[0][static_cast<size_t>('?' - ranges[0].first)];
    for (size_t r = 0; r < std::size(ranges); ++r)
        for (int k = 0; k < ranges[r].count; ++k)
            if (stbtt_FindGlyphIndex(&info->font, ranges[r].first + k) == 0)
                atlas->chars[r][static_cast<size_t>(k)] = question;
    atlas->scale = stbtt_ScaleForPixelHeight(&info->font, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info->font, &ascent, &descent, &lineGap);
    atlas->ascent = static_cast<float>(ascent) * atlas->scale;
    atlas->lineHeight = static_cast<float>(ascent - descent + lineGap) * atlas->scale;

    BakeRim(*atlas, pixels);

    glGenTextures(1, &atlas->texture);
    glBindTexture(GL_TEXTURE_2D, atlas->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, side, side, 0, GL_RG, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return *(atlases[{pixelSize, rimPixels}] = std::move(atlas));
}

// Turns the coverage bitmap into letter and rim channels. The rim's coverage at a pixel is the
// most of the glyph's coverage within the rim's radius, fading over the last pixel of the
// radius so the rim's edge is as smooth as the letter's. Each glyph only reads its own box.
void Font::BakeRim(Atlas& atlas, std::vector<unsigned char>& pixels) const {
    const size_t side = static_cast<size_t>(atlas.side);
    const int rim = atlas.rim;
    std::vector<unsigned char> out(pixels.size() * 2, 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        out[2 * i] = out[2 * i + 1] = pixels[i];
    if (rim > 0) {
        struct Tap {
            std::ptrdiff_t offset; // in pixels of the atlas
            unsigned weight;       // of 256
        };
        std::vector<Tap> taps;
        const float reach = static_cast<float>(rim) + 0.5f;
        for (int dy = -rim; dy <= rim; ++dy)
            for (int dx = -rim; dx <= rim; ++dx) {
                const float weight = std::clamp(
                    reach - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
                if (weight > 0.0f)
                    taps.push_back({static_cast<std::ptrdiff_t>(dy) * static_cast<std::ptrdiff_t>(side) + dx,
                                    static_cast<unsigned>(std::lround(weight * 256.0f))});
            }
        // '?' stands in for missing characters: its box comes round many times.
        std::vector<bool> done(side * side, false);
        for (const auto& range : atlas.chars)
            for (const stbtt_packedchar& pc : range) {
                if (pc.x1 <= pc.x0 || pc.y1 <= pc.y0) continue;
                const size_t corner = pc.y0 * side + pc.x0;
                if (done[corner]) continue;
                done[corner] = true;
                const auto at = [&](int x, int y) -> unsigned {
                    if (x < pc.x0 || x >= pc.x1 || y < pc.y0 || y >= pc.y1) return 0;
                    return pixels[static_cast<size_t>(y) * side + static_cast<size_t>(x)];
                };
                // Each covered pixel spreads its coverage over the disk round it. A full pixel
                // whose four neighbours are full is skipped: its disk holds nothing that a nearer
                // pixel on the edge of the full region does not reach with as much.
                for (int y = pc.y0; y < pc.y1; ++y)
                    for (int x = pc.x0; x < pc.x1; ++x) {
                        const unsigned c = at(x, y);
                        if (c == 0) continue;
                        if (c == 255 && at(x - 1, y) == 255 && at(x + 1, y) == 255 && at(x, y - 1) == 255 &&
                            at(x, y + 1) == 255)
                            continue;
                        unsigned char* centre = out.data() + 2 * (static_cast<size_t>(y) * side + x) + 1;
                        for (const Tap& t : taps) {
                            unsigned char& g = centre[2 * t.offset];
                            g = std::max(g, static_cast<unsigned char>((c * t.weight + 128) >> 8));
                        }
                    }
            }
    }
    pixels = std::move(out);
}

GLuint Font::Texture(const Atlas& atlas) {
    return atlas.texture;
}
float Font::LineHeight(const Atlas& atlas) {
    return atlas.lineHeight;
}
float Font::Ascent(const Atlas& atlas) {
    return atlas.ascent;
}
float Font::RimMargin(const Atlas& atlas) {
    // The rim and one clear pixel round the ink.
    return atlas.rim > 0 ? static_cast<float>(atlas.rim + 1) : 0.0f;
}
float Font::TexelSize(const Atlas& atlas) {
    return 1.0f / static_cast<float>(atlas.side);
}

namespace {

// The packed glyph of a codepoint; '?' for one outside the ranges.
const stbtt_packedchar& Find(const std::vector<std::vector<stbtt_packedchar>>& chars, char32_t& cp) {
    for (size_t r = 0; r < std::size(ranges); ++r) {
        const long offset = static_cast<long>(cp) - ranges[r].first;
        if (offset >= 0 && offset < ranges[r].count) return chars[r][static_cast<size_t>(offset)];
    }
    cp = U'?';
    return chars[0][static_cast<size_t>('?' - ranges[0].first)];
}

} // namespace

float Font::LineWidth(const Atlas& atlas, std::string_view line) const {
    float x = 0.0f;
    size_t i = 0;
    char32_t previous = 0;
    while (i < line.size()) {
        char32_t cp = NextCodepoint(line, i);
        if (cp == U'\n') break;
        const stbtt_packedchar& pc = Find(atlas.chars, cp);
        if (previous) x += Kern(atlas, previous, cp);
        x += pc.xadvance;
        previous = cp;
    }
    return x;
}

float Font::Kern(const Atlas& atlas, char32_t a, char32_t b) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info->font, static_cast<int>(a), static_cast<int>(b))) *
           atlas.scale;
}

float Font::LayoutLine(const Atlas& atlas, std::string_view line, float x, float y,
                       std::vector<GlyphQuad>& out) const {
    size_t i = 0;
    char32_t previous = 0;
    const float inv = 1.0f / static_cast<float>(atlas.side);
    while (i < line.size()) {
        char32_t cp = NextCodepoint(line, i);
        if (cp == U'\n') break;
        const stbtt_packedchar& pc = Find(atlas.chars, cp);
        if (previous) x += Kern(atlas, previous, cp);
        if (pc.x1 > pc.x0) {
            // stb places glyphs y down from the baseline; the screen runs y up. Whole pixels keep it crisp.
            const float left = std::round(x + pc.xoff), top = std::round(y - pc.yoff);
            out.push_back({left, top - (pc.yoff2 - pc.yoff), left + (pc.xoff2 - pc.xoff), top,
                           static_cast<float>(pc.x0) * inv, static_cast<float>(pc.y1) * inv,
                           static_cast<float>(pc.x1) * inv, static_cast<float>(pc.y0) * inv});
        }
        x += pc.xadvance;
        previous = cp;
    }
    return x;
}

} // namespace platform::sdl
