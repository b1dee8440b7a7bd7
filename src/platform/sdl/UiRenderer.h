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
// rectangles, buttons in their pressed or disabled tint, texts from the font atlas with their
// rims baked in beside the letters (a text's rims, then its letters), world labels; every
// colour times the canvas groups' alpha. Only a rectangle's edge and corners pay for the
// signed-distance test; its inside is plain colour, unblended when opaque. Elements go in
// layers, each one above everything earlier that it overlaps, so a layer's quads of one kind go
// out in one draw call whatever their order. Needs a current GL 3.3 context.
class UiRenderer {
public:
    // An unreadable font is reported once and texts are then skipped; the rest still draws.
    explicit UiRenderer(const std::string& fontPath);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // A frame in two steps, so that the first can run while the last frame is still being drawn:
    // Prepare works out the frame's quads from the scene (it may upload new glyphs but draws
    // nothing); DrawPrepared draws them into the bound framebuffer of `width` x `height` pixels
    // (the Screen).
    void Prepare(const Scene& scene);
    void DrawPrepared(int width, int height);

    // Where the prepared frame paints opaque colour unblended (in the Screen's pixels): nothing
    // drawn below the interface shows there.
    const std::vector<Rect>& OpaqueCover() const { return opaqueCover; }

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
        float rimR, rimG, rimB, rimA;
    };
    // Draw order inside a layer; any order is right there, this one saves state changes.
    // CrispText: glyphs one atlas pixel to a screen pixel, sampled nearest (the same letters,
    // and far cheaper on a software rasteriser); Text: stretched, sampled linear.
    enum class Kind { Opaque, Flat, Round, CrispText, Text };
    static bool IsText(Kind kind) { return kind >= Kind::CrispText; }
    // One element's vertices of one kind, staged before the layers are known.
    struct Piece {
        Kind kind;
        GLuint texture; // texts
        size_t first, count;
        int element;
    };
    struct Run {
        Kind kind;
        GLuint texture;
        GLint first;
        GLsizei count;
    };

    GlProgram quadProgram, flatProgram, textProgram;
    GLint quadScreen = -1, flatScreen = -1, textScreen = -1, textAtlas = -1;
    GLuint quadVao = 0, quadVbo = 0, textVao = 0, textVbo = 0, nearest = 0;
    std::unique_ptr<Font> font;
    std::vector<QuadVertex> quads, stagedQuads;
    std::vector<TextVertex> glyphs, stagedGlyphs;
    std::vector<Piece> pieces;
    std::vector<Rect> bounds;      // per element
    std::vector<Rect> opaqueCover; // the plain insides of opaque rectangles
    std::vector<int> layers;       // per element
    std::vector<size_t> order;     // of pieces
    std::vector<GlyphQuad> lineQuads, placed;
    std::vector<bool> late; // per placed glyph
    std::vector<Run> runs;
    std::vector<std::pair<const Image*, const Button*>> tinted;
    int lastDrawCalls = 0;

    void AddRect(const Rect& rect, float radius, glm::vec4 color);
    // `scale`: the text's layout scale (fontSize is in its unscaled units).
    void AddText(const Text& text, const Rect& rect, float alpha, float scale);
    void AddPiece(Kind kind, GLuint texture, size_t first, size_t end);
    // Puts the staged pieces in layers and fills `quads`, `glyphs` and `runs` in drawing order.
    void Arrange();
    void Submit(int width, int height);
};

} // namespace platform::sdl
