#pragma once

#include "platform/sdl/Font.h"
#include "platform/sdl/GlProgram.h"
#include "platform/ui/UiDrawList.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class Image;
class Scene;
class Text;
} // namespace platform

namespace platform::sdl {

// Draws the user interface over the scene in UiDrawList order: images and panels as rounded
// rectangles (a signed-distance test in the fragment shader), buttons in their pressed or
// disabled tint, texts from the font atlas, world labels; every colour times the canvas
// groups' alpha. Consecutive quads of one kind go out in one draw call. Needs a current GL
// 3.3 context.
class UiRenderer {
public:
    // An unreadable font is reported once and texts are then skipped; the rest still draws.
    explicit UiRenderer(const std::string& fontPath);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Into the bound framebuffer of `width` x `height` pixels (the Screen).
    void Draw(const Scene& scene, int width, int height);

    bool HasFont() const { return font != nullptr; }
    int LastDrawCalls() const { return lastDrawCalls; }

private:
    struct QuadVertex {
        float x, y;   // screen pixels
        float lx, ly; // from the rectangle's centre
        float hx, hy; // half size
        float radius;
        float r, g, b, a;
    };
    struct TextVertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    struct Run {
        bool text;
        GLuint texture;
        GLint first;
        GLsizei count;
    };

    GlProgram quadProgram, textProgram;
    GLint quadScreen = -1, textScreen = -1, textAtlas = -1;
    GLuint quadVao = 0, quadVbo = 0, textVao = 0, textVbo = 0;
    std::unique_ptr<Font> font;
    std::vector<QuadVertex> quads;
    std::vector<TextVertex> glyphs;
    std::vector<GlyphQuad> lineQuads;
    std::vector<Run> runs;
    std::vector<std::pair<const Image*, const Button*>> tinted;
    int lastDrawCalls = 0;

    void AddRect(const Rect& rect, float radius, glm::vec4 color);
    // `scale`: the text's layout scale (fontSize is in its unscaled units).
    void AddText(const Text& text, const Rect& rect, float alpha, float scale);
};

} // namespace platform::sdl
