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

const char* textVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* textFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

void Attribute(GLuint index, int size, size_t stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

// The smaller scale of the rectangle's layout: corner radii are in its own units.
float LayoutScale(const SceneObject& object) {
    const RectTransform* rt = object.GetBehaviour<RectTransform>();
    if (!rt) return 1.0f;
    const glm::vec2 s = glm::abs(rt->ComputeLayout().scale);
    return std::min(s.x, s.y);
}

} // namespace

UiRenderer::UiRenderer(const std::string& fontPath)
    : quadProgram("ui quad", quadVertex, quadFragment), textProgram("ui text", textVertex, textFragment) {
    quadScreen = quadProgram.Uniform("uScreen");
    textScreen = textProgram.Uniform("uScreen");
    textAtlas = textProgram.Uniform("uAtlas");

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    Attribute(0, 2, sizeof(QuadVertex), offsetof(QuadVertex, x));
    Attribute(1, 2, sizeof(QuadVertex), offsetof(QuadVertex, lx));
    Attribute(2, 3, sizeof(QuadVertex), offsetof(QuadVertex, hx));
    Attribute(3, 4, sizeof(QuadVertex), offsetof(QuadVertex, r));

    glGenVertexArrays(1, &textVao);
    glGenBuffers(1, &textVbo);
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    Attribute(0, 2, sizeof(TextVertex), offsetof(TextVertex, x));
    Attribute(1, 2, sizeof(TextVertex), offsetof(TextVertex, u));
    Attribute(2, 4, sizeof(TextVertex), offsetof(TextVertex, r));
    glBindVertexArray(0);

    const std::string path = fontPath.empty() ? Font::DefaultPath() : fontPath;
    try {
        font = std::make_unique<Font>(path);
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string(e.what()) + "; texts will not show");
    }
    quads.reserve(6 * 256);
    glyphs.reserve(6 * 2048);
    runs.reserve(64);
}

UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
    glDeleteVertexArrays(1, &textVao);
    glDeleteBuffers(1, &textVbo);
}

void UiRenderer::AddRect(const Rect& rect, float radius, glm::vec4 color) {
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float cx = rect.x + hx, cy = rect.y + hy;
    const auto vertex = [&](float sx, float sy) {
        return QuadVertex{cx + sx * hx, cy + sy * hy, sx * hx, sy * hy, hx,     hy,
                          radius,       color.x,      color.y, color.z, color.w};
    };
    const GLint first = static_cast<GLint>(quads.size());
    quads.insert(quads.end(),
                 {vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, -1), vertex(1, 1), vertex(-1, 1)});
    if (!runs.empty() && !runs.back().text)
        runs.back().count += 6;
    else
        runs.push_back({false, 0, first, 6});
}

namespace {

// Where the rim's copies of a line go: the four diagonals round the letter. Each copy is another
// layer of blended glyphs over the whole label, and on a CPU rasteriser eight of them cost 4 ms a
// frame at 1080x1920; four keep the rim closed at the widths the labels use.
constexpr glm::vec2 rimDirections[] = {{0.85f, 0.85f}, {-0.85f, 0.85f}, {0.85f, -0.85f}, {-0.85f, -0.85f}};

} // namespace

void UiRenderer::AddText(const Text& text, const Rect& rect, float alpha, float scale) {
    if (!font || text.text.empty() || text.fontSize <= 0 || !(scale > 0.0f)) return;
    const glm::vec4 color(glm::vec3(text.color), text.color.w * alpha);
    if (!(color.w > 0.0f)) return;
    const glm::vec4 rimColor(glm::vec3(text.outlineColor), text.outlineColor.w * alpha);
    const float rim = rimColor.w > 0.0f ? std::max(text.outlineWidth, 0.0f) * scale : 0.0f;
    // Atlases come in power-of-two steps of the scale, so a label that pops in and out does not
    // bake a new atlas every frame; the rest of the scale stretches the quads.
    const float bucket = std::exp2(std::round(std::log2(scale)));
    const Font::Atlas& atlas =
        font->AtlasFor(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * bucket)));
    const float k = scale / bucket;
    const float lineHeight = Font::LineHeight(atlas) * k;
    const std::string_view all = text.text;
    const size_t lines = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    // The block of lines sits in the middle of the rectangle.
    const float top = rect.y + rect.height * 0.5f + lineHeight * static_cast<float>(lines) * 0.5f;
    const GLuint texture = Font::Texture(atlas);
    const GLint first = static_cast<GLint>(glyphs.size());
    size_t start = 0;
    for (size_t line = 0; line < lines; ++line) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view s = all.substr(start, end - start);
        start = end + 1;
        float x = rect.x;
        if (text.alignment != TextAlignment::Left) {
            const float spare = rect.width - font->LineWidth(atlas, s) * k;
            x += text.alignment == TextAlignment::Center ? spare * 0.5f : spare;
        }
        // Whole pixels keep unscaled text crisp.
        x = std::round(x);
        const float baseline =
            std::round(top - Font::Ascent(atlas) * k - lineHeight * static_cast<float>(line));
        lineQuads.clear();
        font->LayoutLine(atlas, s, 0.0f, 0.0f, lineQuads);
        const auto emit = [&](glm::vec2 offset, const glm::vec4& c) {
            for (const GlyphQuad& q : lineQuads) {
                const float x0 = x + offset.x + q.x0 * k, x1 = x + offset.x + q.x1 * k,
                            y0 = baseline + offset.y + q.y0 * k, y1 = baseline + offset.y + q.y1 * k;
                const auto v = [&](float px, float py, float u, float w) {
                    return TextVertex{px, py, u, w, c.x, c.y, c.z, c.w};
                };
                glyphs.insert(glyphs.end(),
                              {v(x0, y0, q.u0, q.v0), v(x1, y0, q.u1, q.v0), v(x1, y1, q.u1, q.v1),
                               v(x0, y0, q.u0, q.v0), v(x1, y1, q.u1, q.v1), v(x0, y1, q.u0, q.v1)});
            }
        };
        // The rim first, the letters over it.
        if (rim > 0.0f)
            for (const glm::vec2 d : rimDirections)
                emit(d * rim, rimColor);
        emit(glm::vec2(0.0f), color);
    }
    const GLsizei count = static_cast<GLsizei>(glyphs.size()) - first;
    if (count == 0) return;
    if (!runs.empty() && runs.back().text && runs.back().texture == texture)
        runs.back().count += count;
    else
        runs.push_back({true, texture, first, count});
}

void UiRenderer::Draw(const Scene& scene, int width, int height) {
    const std::vector<UiElement> elements = UiDrawList::Build(scene);
    quads.clear();
    glyphs.clear();
    runs.clear();
    tinted.clear();
    // A button may tint an image on another object.
    for (const UiElement& e : elements)
        if (e.button)
            if (const Image* target = e.button->TargetImage()) tinted.emplace_back(target, e.button);

    for (const UiElement& e : elements) {
        if (!(e.alpha > 0.0f)) continue;
        if (e.image) {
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
            const glm::vec3 local = e.text->transform->localScale;
            const float scale = e.worldSpace
                                    ? std::min(std::abs(local.x), std::abs(local.y)) * e.text->WorldScale()
                                    : LayoutScale(*e.object);
            AddText(*e.text, e.rect, e.alpha, scale);
        }
    }
    lastDrawCalls = static_cast<int>(runs.size());
    if (runs.empty()) return;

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
    glUseProgram(quadProgram.Id());
    glUniform2f(quadScreen, w, h);
    glUseProgram(textProgram.Id());
    glUniform2f(textScreen, w, h);
    glUniform1i(textAtlas, 0);
    glActiveTexture(GL_TEXTURE0);

    for (const Run& run : runs) {
        if (run.text) {
            glUseProgram(textProgram.Id());
            glBindVertexArray(textVao);
            glBindTexture(GL_TEXTURE_2D, run.texture);
        } else {
            glUseProgram(quadProgram.Id());
            glBindVertexArray(quadVao);
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

} // namespace platform::sdl
