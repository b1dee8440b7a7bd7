#pragma once

#include "platform/sdl/GlProgram.h"
#include "platform/sdl/PixelCover.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace platform {
class Camera;
class Material;
class RenderTexture;
} // namespace platform

namespace platform::sdl {

// The GL side of image effects: the shaders materials can blit through ("Hidden/GrayScale" with
// its "_bwBlend"), and the camera's effect chain run between the scene and the user interface.
// Render textures live on the CPU, so every blit uploads its source and reads its result back:
// fine for developer effects on a phone-sized frame. Needs a current GL 3.3 context.
class ImageEffectRenderer {
public:
    ImageEffectRenderer();
    ~ImageEffectRenderer();
    ImageEffectRenderer(const ImageEffectRenderer&) = delete;
    ImageEffectRenderer& operator=(const ImageEffectRenderer&) = delete;

    // Into `destination` (made the source's size) through the material's shader. Throws
    // std::logic_error for a shader this backend does not draw.
    void Blit(const RenderTexture& source, RenderTexture& destination, const Material& material);

    static bool HasEffects(const Camera& camera);
    // Runs the enabled ImageEffects on the camera's object over the frame in `frameFbo` (single
    // sampled, w x h) and draws the result into `drawFbo`. Nothing happens without effects.
    void ApplyCameraEffects(const Camera& camera, unsigned frameFbo, unsigned drawFbo, int w, int h);
    // Draws a texture over the bound framebuffer's viewport, stretched as its filter says.
    void CopyTexture(GLuint texture);
    // The same over the given parts of a viewport of width x height pixels only; every pixel
    // drawn takes what the whole copy would give it.
    void CopyTexture(GLuint texture, std::span<const PixelRect> parts, int width, int height);

private:
    std::map<std::string, GlProgram> programs; // by shader name
    GlProgram copy, partCopy;
    GLint partSize = -1;
    GLuint vao = 0, sourceTexture = 0, targetTexture = 0, targetFbo = 0;
    GLuint partVao = 0, partVbo = 0;
    std::vector<float> partVertices;

    void Upload(const RenderTexture& image);
    void DrawFullScreen(const GlProgram& program);
    // `count` vertices of `vertices` through the program, reading texture unit 0, with no depth
    // test, blending, culling or scissor.
    void Draw(const GlProgram& program, GLuint vertices, GLsizei count);
};

} // namespace platform::sdl
