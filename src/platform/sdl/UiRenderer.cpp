/*
 * Turns a scene's UI elements into two vertex streams, rectangles and glyphs, and draws them in as
 * few calls as overlap allows. Prepare stages vertices through AddRect and AddText, which also
 * record each element's bounds and its pieces (ranges of one kind and texture). Arrange then sorts
 * the pieces by overlap layer, copies their vertices into the final arrays and joins neighbours
 * into runs. DrawPrepared hands those runs to Submit, which uploads both arrays and draws, so
 * Prepare must come before it. The staging lists are shared state that Prepare clears each time.
 */
#include "platform/sdl/UiRenderer.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace platform::sdl {

namespace {

// Positions arrive in pixels from the bottom left: on a screen 800 wide, x = 200 becomes -0.5 in
// clip space. The flat program uses this vertex shader too, so both rectangle programs read the
// same vertex layout.
const char* quadVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec3 aShape; // half size, radius
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec3 vShape;
out vec4 vColor;
void main() {
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For half size (50, 20) and radius 8, the point (50, 0) gives q = (8, -12) and d = 0, so coverage
// is 0.5 on the side itself and reaches 1 half a pixel further in. AddRect relies on that half
// pixel when it splits off the plain area.
const char* quadFragment = R"(#version 330 core
in vec2 vLocal;
flat in vec3 vShape;
in vec4 vColor;
out vec4 fragColor;
void main() {
    // Distance to a rounded box; one pixel of falloff smooths the edge.
    vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// The inside of a rectangle, where the distance test would give full coverage.
const char* flatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* textVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aRim;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vRim;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRim = aRim;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The atlas holds the letter's coverage in red and the rim's in green, so a rim is one layer of
// quads instead of copies of the letters; a quad may show both, the letter over its rim.
const char* textFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vRim;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    vec2 c = texture(uAtlas, vUv).rg;
    float letter = vColor.a * c.r;
    float rim = vRim.a * c.g * (1.0 - letter);
    float a = letter + rim;
    fragColor = vec4((vColor.rgb * letter + vRim.rgb * rim) / max(a, 1e-6), a);
}
)";

// The attribute keeps the buffer bound to GL_ARRAY_BUFFER at this call, and the bound vertex array
// stores it, so both must be bound beforehand. Offsets are in bytes.
void Attribute(GLuint index, int size, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

// The smaller scale of the rectangle's layout: corner radii are in its own units.
float LayoutScale(const SceneObject& object) {
    // A mirrored rectangle has a negative scale, hence the absolute value. Without a RectTransform
    // the units are taken as pixels.
    const RectTransform* rt = object.GetBehaviour<RectTransform>();
    if (!rt) return 1.0f;
    const glm::vec2 s = glm::abs(rt->ComputeLayout().scale);
    return std::min(s.x, s.y);
}

} // namespace

// Needs a current GL context, as do the destructor and Submit.
UiRenderer::UiRenderer(const std::string& fontPath)
    : quadProgram("ui quad", quadVertex, quadFragment), flatProgram("ui flat", quadVertex, flatFragment),
      textProgram("ui text", textVertex, textFragment) {
    quadScreen = quadProgram.Uniform("uScreen");
    flatScreen = flatProgram.Uniform("uScreen");
    textScreen = textProgram.Uniform("uScreen");
    textAtlas = textProgram.Uniform("uAtlas");

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    Attribute(0, 2, sizeof(QuadVertex), offsetof(QuadVertex, x));
    Attribute(1, 2, sizeof(QuadVertex), offsetof(QuadVertex, lx));
    // Three floats from hx on: the two half sizes and the radius, which must stay next to each
    // other in QuadVertex.
    Attribute(2, 3, sizeof(QuadVertex), offsetof(QuadVertex, hx));
    Attribute(3, 4, sizeof(QuadVertex), offsetof(QuadVertex, r));

    glGenVertexArrays(1, &textVao);
    glGenBuffers(1, &textVbo);
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    Attribute(0, 2, sizeof(TextVertex), offsetof(TextVertex, x));
    Attribute(1, 2, sizeof(TextVertex), offsetof(TextVertex, u));
    Attribute(2, 4, sizeof(TextVertex), offsetof(TextVertex, r));
    Attribute(3, 4, sizeof(TextVertex), offsetof(TextVertex, rimR));
    glBindVertexArray(0);

    // A sampler object overrides the filtering of whatever texture is bound, so one atlas can be
    // drawn with nearest texels for crisp text and with its own filtering for stretched text.
    glGenSamplers(1, &nearest);
    glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const std::string path = fontPath.empty() ? Font::DefaultPath() : fontPath;
    // A font that fails to load is not fatal: the pointer stays null, AddText returns at once, and
    // rectangles are still drawn.
    try {
        font = std::make_unique<Font>(path);
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string(e.what()) + "; texts will not show");
    }
    // Room for 1024 rectangle cells and 2048 glyphs at six vertices each. Clearing a vector keeps
    // its capacity, so later frames seldom allocate.
    quads.reserve(6 * 1024);
    stagedQuads.reserve(6 * 1024);
    glyphs.reserve(6 * 2048);
    stagedGlyphs.reserve(6 * 2048);
    runs.reserve(64);
}

UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
    glDeleteVertexArrays(1, &textVao);
    glDeleteBuffers(1, &textVbo);
    glDeleteSamplers(1, &nearest);
}

// Records the staged vertices from `first` up to but excluding `end` as part of the newest
// element. The caller must have pushed that element's bounds already, since the element index is
// the last one in `bounds`. An empty range leaves no piece.
void UiRenderer::AddPiece(Kind kind, GLuint texture, size_t first, size_t end) {
    if (end > first)
        pieces.push_back({kind, texture, first, end - first, static_cast<int>(bounds.size()) - 1});
}

void UiRenderer::AddRect(const Rect& rect, float radius, glm::vec4 color) {
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
    // A radius beyond half the shorter side would make the corner squares overlap; at exactly that
    // half, the ends become round.
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float cx = rect.x + hx, cy = rect.y + hy;
    bounds.push_back(rect);
    // Corners of cells from the rectangle's centre; neighbouring cells share these very numbers,
    // so they tile the rectangle without a gap or a pixel drawn twice.
    const auto cell = [&](float x0, float y0, float x1, float y1) {
        // Empty cells are expected: with radius 0 the side parts of the cross have no width and
        // are dropped here.
        if (!(x1 > x0) || !(y1 > y0)) return;
        const auto v = [&](float lx, float ly) {
            return QuadVertex{cx + lx, cy + ly, lx, ly, hx, hy, radius, color.x, color.y, color.z, color.w};
        };
        stagedQuads.insert(stagedQuads.end(),
                           {v(x0, y0), v(x1, y0), v(x1, y1), v(x0, y0), v(x1, y1), v(x0, y1)});
    };
    // Under one pixel across, the half-pixel insets below would cross each other, so a single quad
    // runs the distance test everywhere.
    if (hx < 0.5f || hy < 0.5f) {
        const size_t first = stagedQuads.size();
        cell(-hx, -hy, hx, hy);
        AddPiece(Kind::Round, 0, first, stagedQuads.size());
        return;
    }
    // The distance test gives full coverage everywhere but within half a pixel of the sides and
    // within the corners' squares: that cross is plain colour, the frame round it is tested.
    const float r = std::max(radius, 0.5f);
    // Cut lines from the centre: outer side, half a pixel in, end of the corner square, then the
    // same mirrored. A 100 by 40 rectangle with radius 8 gives x cuts -50, -49.5, -42, 42, 49.5,
    // 50 and y cuts -20, -19.5, -12, 12, 19.5, 20.
    const float xs[] = {-hx, 0.5f - hx, r - hx, hx - r, hx - 0.5f, hx};
    const float ys[] = {-hy, 0.5f - hy, r - hy, hy - r, hy - 0.5f, hy};
    size_t first = stagedQuads.size();
    // The cross: a middle column of nearly full height, then a block on either side of it. In the
    // example these are 84 by 39 and twice 7.5 by 24.
    cell(xs[2], ys[1], xs[3], ys[4]);
    cell(xs[1], ys[2], xs[2], ys[3]);
    cell(xs[3], ys[2], xs[4], ys[3]);
    // Opaque pixels replace what is below exactly as blending would.
    const bool opaque = color.w >= 1.0f;
    AddPiece(opaque ? Kind::Opaque : Kind::Flat, 0, first, stagedQuads.size());
    if (opaque) {
        // The same three cells as the cross, in screen pixels as x, y, width and height. They have
        // to follow any change to the cells above, or the list would claim cover where none is
        // drawn.
        opaqueCover.push_back({cx + xs[2], cy + ys[1], xs[3] - xs[2], ys[4] - ys[1]});
        opaqueCover.push_back({cx + xs[1], cy + ys[2], xs[2] - xs[1], ys[3] - ys[2]});
        opaqueCover.push_back({cx + xs[3], cy + ys[2], xs[4] - xs[3], ys[3] - ys[2]});
    }
    first = stagedQuads.size();
    // The frame: four strips half a pixel thick along the sides, then the four corner squares.
    // Together with the cross they cover the rectangle exactly once, which matters because a
    // translucent pixel drawn twice would come out darker or denser.
    cell(xs[2], ys[0], xs[3], ys[1]);
    cell(xs[2], ys[4], xs[3], ys[5]);
    cell(xs[0], ys[2], xs[1], ys[3]);
    cell(xs[4], ys[2], xs[5], ys[3]);
    cell(xs[0], ys[0], xs[2], ys[2]);
    cell(xs[3], ys[0], xs[5], ys[2]);
    cell(xs[0], ys[3], xs[2], ys[5]);
    cell(xs[3], ys[3], xs[5], ys[5]);
    AddPiece(Kind::Round, 0, first, stagedQuads.size());
}

// Lays the lines out into `placed`, then emits their quads as one element with one piece. Text
// with no visible ink adds neither bounds nor a piece.
void UiRenderer::AddText(const Text& text, const Rect& rect, float alpha, float scale) {
    if (!font || text.text.empty() || text.fontSize <= 0 || !(scale > 0.0f)) return;
    const glm::vec4 color(glm::vec3(text.color), text.color.w * alpha);
    if (!(color.w > 0.0f)) return;
    const glm::vec4 rimColor(glm::vec3(text.outlineColor), text.outlineColor.w * alpha);
    // Atlases come in power-of-two steps of the scale, so a label that pops in and out does not
    // bake a new atlas every frame; the rest of the scale stretches the quads, rim included.
    const float bucket = std::exp2(std::round(std::log2(scale)));
    // The rim is baked into the atlas in whole pixels; a thin one still gets one.
    const float rimWidth = std::max(text.outlineWidth, 0.0f) * bucket;
    // An outline of 0.8 at scale 0.5 comes to 0.4 pixels, which rounds to 0 and is raised to 1.
    // Zero is kept for text with no visible rim, and selects the simpler path below.
    const int rimPixels =
        rimColor.w > 0.0f && rimWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(rimWidth))) : 0;
    const Font::Atlas& atlas =
        font->AtlasFor(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * bucket)), rimPixels);
    // What the bucket leaves over: scale 1.3 uses bucket 1 and k = 1.3, while 1.5 uses bucket 2
    // and k = 0.75. Measures taken from the atlas need this factor to become screen pixels.
    const float k = scale / bucket;
    const float lineHeight = Font::LineHeight(atlas) * k;
    const std::string_view all = text.text;
    const size_t lines = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    // The block of lines sits in the middle of the rectangle.
    const float top = rect.y + rect.height * 0.5f + lineHeight * static_cast<float>(lines) * 0.5f;
    const GLuint texture = Font::Texture(atlas);
    const size_t first = stagedGlyphs.size();
    glm::vec2 low(INFINITY), high(-INFINITY);
    size_t start = 0;
    for (size_t line = 0; line < lines; ++line) {
        // The line count is the newlines plus one, so the loop ends before `start` can pass the
        // end of the text. A trailing newline gives an empty last line that still takes up height.
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view s = all.substr(start, end - start);
        start = end + 1;
        float x = rect.x;
        if (text.alignment != TextAlignment::Left) {
            // A line wider than the rectangle makes this negative: centred text then overflows
            // equally on both sides, right-aligned text only to the left.
            const float spare = rect.width - font->LineWidth(atlas, s) * k;
            x += text.alignment == TextAlignment::Center ? spare * 0.5f : spare;
        }
        // Whole pixels keep unscaled text crisp.
        x = std::round(x);
        const float baseline =
            std::round(top - Font::Ascent(atlas) * k - lineHeight * static_cast<float>(line));
        // Laid out about the origin in atlas pixels, so that k scales the glyphs about the start
        // of the baseline and the rounded position is added afterwards.
        lineQuads.clear();
        font->LayoutLine(atlas, s, 0.0f, 0.0f, lineQuads);
        for (const GlyphQuad& q : lineQuads)
            placed.push_back({x + q.x0 * k, baseline + q.y0 * k, x + q.x1 * k, baseline + q.y1 * k, q.u0,
                              q.v0, q.u1, q.v1});
    }
    if (placed.empty()) return;
    // `grow`: screen pixels and texels past the ink.
    const auto emit = [&](const GlyphQuad& q, glm::vec2 grow, const glm::vec4& letter,
                          const glm::vec4& edge) {
        const float x0 = q.x0 - grow.x, x1 = q.x1 + grow.x, y0 = q.y0 - grow.x, y1 = q.y1 + grow.x;
        // v falls as y rises, so growing the quad downwards adds to v0 and growing it upwards
        // takes from v1. The signs are opposite to those of u.
        const float u0 = q.u0 - grow.y, u1 = q.u1 + grow.y, v0 = q.v0 + grow.y, v1 = q.v1 - grow.y;
        // The bounds grow with the emitted quads, rim included, because Arrange must see
        // everything the text can touch.
        low = glm::min(low, glm::vec2(x0, y0));
        high = glm::max(high, glm::vec2(x1, y1));
        const auto v = [&](float px, float py, float u, float w) {
            return TextVertex{px,       py,       u,      w,      letter.x, letter.y,
                              letter.z, letter.w, edge.x, edge.y, edge.z,   edge.w};
        };
        stagedGlyphs.insert(stagedGlyphs.end(), {v(x0, y0, u0, v0), v(x1, y0, u1, v0), v(x1, y1, u1, v1),
                                                 v(x0, y0, u0, v0), v(x1, y1, u1, v1), v(x0, y1, u0, v1)});
    };
    if (rimPixels == 0) {
        for (const GlyphQuad& q : placed)
            emit(q, glm::vec2(0.0f), color, glm::vec4(0.0f));
    } else {
        // A glyph's quad shows its letter over its rim. Where a later glyph's rim would reach
        // over a letter's ink, that letter is left out of its quad and drawn on its own after
        // every rim, so no rim ever lies over a letter.
        const float margin = Font::RimMargin(atlas);
        // The same margin in two units: screen pixels for the corners, texture coordinates for the
        // atlas.
        const glm::vec2 grow(margin * k, margin * Font::TexelSize(atlas));
        // How far a rim reaches past its ink on screen, with half a texel to spare: 2 rim pixels
        // at k = 1 reach 2.5.
        const float reach = (static_cast<float>(rimPixels) + 0.5f) * k;
        // Only later glyphs are compared, since the quads of one piece are drawn in order and an
        // earlier rim is already beneath. The search for a letter stops at its first hit.
        late.assign(placed.size(), false);
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size() && !late[i]; ++j) {
                const GlyphQuad &a = placed[i], &b = placed[j];
                late[i] =
                    a.x0 < b.x1 + reach && b.x0 - reach < a.x1 && a.y0 < b.y1 + reach && b.y0 - reach < a.y1;
            }
        // A late letter gets alpha 0 here, so its quad shows just the rim. The second loop adds
        // the bare letter with no growth and no rim.
        for (size_t i = 0; i < placed.size(); ++i)
            emit(placed[i], grow, late[i] ? glm::vec4(0.0f) : color, rimColor);
        for (size_t i = 0; i < placed.size(); ++i)
            if (late[i]) emit(placed[i], glm::vec2(0.0f), color, glm::vec4(0.0f));
    }
    // Emptied for the next text, which appends to the same list.
    placed.clear();
    bounds.push_back({low.x, low.y, high.x - low.x, high.y - low.y});
    // Whole-pixel quads over texels one to one: each pixel's centre is a texel's centre.
    AddPiece(k == 1.0f ? Kind::CrispText : Kind::Text, texture, first, stagedGlyphs.size());
}

// Trades painting order for fewer state changes without altering the picture. Two separate panels,
// each followed by its own label, get layers 0, 1, 0, 1: both panels are drawn first, then both
// labels.
void UiRenderer::Arrange() {
    // Each element goes one layer above the highest earlier element it overlaps; inside a layer
    // nothing overlaps, so its pieces may be drawn in any order.
    layers.assign(bounds.size(), 0);
    // Earlier elements already have their final layer, so one pass is enough. Checking the layer
    // first skips overlap tests that could not raise it.
    for (size_t i = 0; i < bounds.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (layers[j] >= layers[i] && bounds[i].Overlaps(bounds[j])) layers[i] = layers[j] + 1;
    order.resize(pieces.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The layer must be the first key, as it alone keeps overlapping elements in order. Kind and
    // texture gather pieces that can share a draw, and the index makes the result the same from
    // frame to frame.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Piece &p = pieces[a], &q = pieces[b];
        const int la = layers[static_cast<size_t>(p.element)], lb = layers[static_cast<size_t>(q.element)];
        if (la != lb) return la < lb;
        if (p.kind != q.kind) return p.kind < q.kind;
        if (p.texture != q.texture) return p.texture < q.texture;
        return a < b;
    });
    for (const size_t i : order) {
        const Piece& p = pieces[i];
        // Counted in vertices of the final array, as glDrawArrays expects, and taken before the
        // insertion. A run may continue across a layer boundary, since its vertices are still
        // drawn in order.
        GLint first = 0;
        if (IsText(p.kind)) {
            first = static_cast<GLint>(glyphs.size());
            glyphs.insert(glyphs.end(), stagedGlyphs.begin() + static_cast<std::ptrdiff_t>(p.first),
                          stagedGlyphs.begin() + static_cast<std::ptrdiff_t>(p.first + p.count));
        } else {
            first = static_cast<GLint>(quads.size());
            quads.insert(quads.end(), stagedQuads.begin() + static_cast<std::ptrdiff_t>(p.first),
                         stagedQuads.begin() + static_cast<std::ptrdiff_t>(p.first + p.count));
        }
        // Pieces of one kind that follow each other were appended one after the other.
        if (!runs.empty() && runs.back().kind == p.kind && runs.back().texture == p.texture)
            runs.back().count += static_cast<GLsizei>(p.count);
        else
            runs.push_back({p.kind, p.texture, first, static_cast<GLsizei>(p.count)});
    }
}

// With nothing to draw, no GL state is touched. The size must be in the same pixels as the
// prepared rectangles.
void UiRenderer::DrawPrepared(int width, int height) {
    if (!runs.empty()) Submit(width, height);
}

void UiRenderer::Prepare(const Scene& scene) {
    const std::vector<UiElement> elements = UiDrawList::Build(scene);
    quads.clear();
    stagedQuads.clear();
    glyphs.clear();
    stagedGlyphs.clear();
    pieces.clear();
    bounds.clear();
    opaqueCover.clear();
    runs.clear();
    tinted.clear();
    // A button may tint an image on another object.
    for (const UiElement& e : elements)
        if (e.button)
            if (const Image* target = e.button->TargetImage()) tinted.emplace_back(target, e.button);

    // Needs the complete list of tints, because a button may come later than the image it colours.
    for (const UiElement& e : elements) {
        if (!(e.alpha > 0.0f)) continue;
        if (e.image) {
            // A button's display colour replaces the image's own colour instead of multiplying it;
            // the first button that targets the image wins. The element's alpha applies to either.
            glm::vec4 color = e.image->color;
            for (auto& [image, button] : tinted)
                if (image == e.image) {
                    color = button->DisplayColor();
                    break;
                }
            color.w *= e.alpha;
            if (color.w > 0.0f) {
                const float radius =
                    e.image->cornerRadius > 0.0f ? e.image->cornerRadius * LayoutScale(*e.object) : 0.0f;
                AddRect(e.rect, radius, color);
            }
        }
        if (e.text) {
            // The image was added first, so the text of the same element lands in a higher layer
            // wherever they overlap.
            const glm::vec3 local = e.text->transform->localScale;
            // Text scales evenly by the smaller axis: a local scale of (2, -1) counts as 1 before
            // WorldScale is applied.
            const float scale = e.worldSpace
                                    ? std::min(std::abs(local.x), std::abs(local.y)) * e.text->WorldScale()
                                    : LayoutScale(*e.object);
            AddText(*e.text, e.rect, e.alpha, scale);
        }
    }
    // Runs once everything is staged, since layers depend on all the bounds. One run becomes one
    // draw call.
    Arrange();
    lastDrawCalls = static_cast<int>(runs.size());
}

void UiRenderer::Submit(int width, int height) {
    // Order comes from the runs alone, so depth plays no part. Depth testing and face culling are
    // still off on return.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha composes "over" as well, so a capture keeps the right coverage.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Orphan and refill: the driver need not wait for last frame's draws.
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)), nullptr,
                 GL_STREAM_DRAW);
    if (!quads.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
                        quads.data());
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glyphs.size() * sizeof(TextVertex)), nullptr,
                 GL_STREAM_DRAW);
    if (!glyphs.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(glyphs.size() * sizeof(TextVertex)),
                        glyphs.data());

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // A uniform is set on the program in use, so each program is bound in turn to receive the
    // screen size.
    glUseProgram(quadProgram.Id());
    glUniform2f(quadScreen, w, h);
    glUseProgram(flatProgram.Id());
    glUniform2f(flatScreen, w, h);
    glUseProgram(textProgram.Id());
    glUniform2f(textScreen, w, h);
    glUniform1i(textAtlas, 0);
    glActiveTexture(GL_TEXTURE0);

    // These mirror the GL state so that only changes are issued. The text program was bound last
    // above and blending is on; a vertex array of 0 forces a bind on the first run.
    GLuint program = textProgram.Id(), vao = 0, texture = 0;
    bool blend = true;
    for (const Run& run : runs) {
        const bool text = IsText(run.kind);
        const GLuint wantProgram = text                      ? textProgram.Id()
                                   : run.kind == Kind::Round ? quadProgram.Id()
                                                             : flatProgram.Id();
        if (wantProgram != program) glUseProgram(program = wantProgram);
        if (const GLuint wantVao = text ? textVao : quadVao; wantVao != vao) glBindVertexArray(vao = wantVao);
        if (text && run.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = run.texture);
        // Sampler 0 gives the atlas its own filtering back. Rectangle programs sample nothing, so
        // their runs leave the sampler alone.
        if (text) glBindSampler(0, run.kind == Kind::CrispText ? nearest : 0);
        // Opaque runs write without reading the framebuffer, which spares the blending cost on
        // large panels.
        if (const bool wantBlend = run.kind != Kind::Opaque; wantBlend != blend) {
            blend = wantBlend;
            blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    // The last run may have been opaque, so blending is switched on again.
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    // A sampler left bound would override the filtering of any texture later used on this unit.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Clearing the depth buffer obeys this mask, so leaving it off would make a later clear do
    // nothing.
    glDepthMask(GL_TRUE);
}

} // namespace platform::sdl
