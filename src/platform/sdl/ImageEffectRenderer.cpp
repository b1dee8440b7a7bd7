/*
 * Runs shader passes over whole images and copies textures to the bound framebuffer.
 * ApplyCameraEffects reads a finished frame into a float image in main memory, passes it through
 * the camera's active effects in turn and draws the last result. Blit is the single shader pass:
 * it uploads the source, draws it into a private float target and reads the pixels back. All
 * drawing ends in Draw, which samples whatever texture is bound to unit 0, so callers bind the
 * texture first. The two scratch textures are shared by all passes and get new storage each time.
 */
#include "platform/sdl/ImageEffectRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/SceneObject.h"

#include <stdexcept>
#include <vector>

namespace platform::sdl {

namespace {

// One triangle covering the viewport, made from the vertex id (no vertex buffer).
const char* const fullScreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rectangles given in pixels, with the texture coordinates the full-screen triangle gives there.
const char* const partVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
uniform vec2 uSize;
out vec2 uv;
void main() {
    uv = aPosition / uSize;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const copyFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D _MainTex;
void main() { color = texture(_MainTex, uv); }
)";

// Rec. 601 luma, blended in by _bwBlend; alpha kept.
const char* const grayScaleFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D _MainTex;
uniform float _bwBlend;
void main() {
    vec4 c = texture(_MainTex, uv);
    float luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    color = vec4(mix(c.rgb, vec3(luma), _bwBlend), c.a);
}
)";

// The textures have one level and no mipmaps, so the minifying filter must be set: GL's default
// expects mipmaps and would leave the texture incomplete. Nearest filtering returns texels
// unblended.
GLuint MakeTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

} // namespace

ImageEffectRenderer::ImageEffectRenderer()
    : copy("image copy", fullScreenVertex, copyFragment),
      partCopy("image part copy", partVertex, copyFragment) {
    // The key is the shader name that Blit looks up from a material; a name not in this map makes
    // Blit throw.
    programs.emplace("Hidden/GrayScale", GlProgram("Hidden/GrayScale", fullScreenVertex, grayScaleFragment));
    partSize = partCopy.Uniform("uSize");
    // This one stays without attributes, as the full-screen vertices come from gl_VertexID, but a
    // core profile still needs a vertex array bound to draw.
    glGenVertexArrays(1, &vao);
    glGenVertexArrays(1, &partVao);
    glGenBuffers(1, &partVbo);
    glBindVertexArray(partVao);
    glBindBuffer(GL_ARRAY_BUFFER, partVbo);
    glEnableVertexAttribArray(0);
    // The pointer call records partVbo in partVao, so later draws bind only the vertex array.
    // Refilling the buffer keeps its name, so the record stays valid.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    sourceTexture = MakeTexture();
    targetTexture = MakeTexture();
    glGenFramebuffers(1, &targetFbo);
}

ImageEffectRenderer::~ImageEffectRenderer() {
    glDeleteFramebuffers(1, &targetFbo);
    const GLuint textures[] = {sourceTexture, targetTexture};
    glDeleteTextures(2, textures);
    glDeleteVertexArrays(1, &vao);
    glDeleteVertexArrays(1, &partVao);
    glDeleteBuffers(1, &partVbo);
}

// Replaces the source texture's storage with the image and leaves it bound to unit 0, ready for a
// draw.
void ImageEffectRenderer::Upload(const RenderTexture& image) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
                 image.pixels.data());
}

void ImageEffectRenderer::CopyTexture(GLuint texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    DrawFullScreen(copy);
}

// Copies only the given rectangles, leaving the rest of the target as it was. Width and height are
// the size the rectangles are measured against: in a 100 by 100 target, x = 50 gives texture
// coordinate 0.5 and clip position 0. An empty list, or one of empty rectangles, draws nothing.
void ImageEffectRenderer::CopyTexture(GLuint texture, std::span<const PixelRect> parts, int width,
                                      int height) {
    partVertices.clear();
    for (const PixelRect& r : parts) {
        if (r.Empty()) continue;
        const auto x0 = static_cast<float>(r.x0), y0 = static_cast<float>(r.y0);
        const auto x1 = static_cast<float>(r.x1), y1 = static_cast<float>(r.y1);
        // Two triangles sharing the diagonal from (x0, y0) to (x1, y1).
        partVertices.insert(partVertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    if (partVertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, partVbo);
    // Orphaned and refilled: the last frame's stretch may still read the old store.
    const auto bytes = static_cast<GLsizeiptr>(partVertices.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, partVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // glUniform2f writes to the program in use, so this has to come before it, although Draw
    // selects the program again.
    glUseProgram(partCopy.Id());
    glUniform2f(partSize, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // There are two floats to a vertex, so one rectangle is 12 floats and 6 vertices.
    Draw(partCopy, partVao, static_cast<GLsizei>(partVertices.size() / 2));
}

void ImageEffectRenderer::DrawFullScreen(const GlProgram& program) {
    // Vertex ids 0, 1 and 2 land at clip positions (-1, -1), (3, -1) and (-1, 3), a triangle that
    // contains the whole viewport.
    Draw(program, vao, 3);
}

// Turns off the tests and blending that could alter or drop copied pixels and does not turn them
// back on, so later drawing must set the state it needs. It also leaves no vertex array, texture
// or program bound.
void ImageEffectRenderer::Draw(const GlProgram& program, GLuint vertices, GLsizei count) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program.Id());
    glUniform1i(program.Uniform("_MainTex"), 0);
    glBindVertexArray(vertices);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void ImageEffectRenderer::Blit(const RenderTexture& source, RenderTexture& destination,
                               const Material& material) {
    // A material without a shader is treated like an unknown name and ends in the exception below.
    auto found = material.shader ? programs.find(material.shader->name) : programs.end();
    if (found == programs.end())
        throw std::logic_error("the GL backend draws no shader named '" +
                               (material.shader ? material.shader->name : std::string()) + "'");
    // An unusable source leaves the destination untouched.
    if (!source.IsCreated() || source.width <= 0 || source.height <= 0) return;
    // Both are put back at the end, so a caller in the middle of drawing keeps its framebuffer and
    // viewport.
    GLint previousFbo = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    Upload(source);
    glBindTexture(GL_TEXTURE_2D, targetTexture);
    // Null data only allocates the storage, at the source's size, so each output pixel matches one
    // source texel.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, source.width, source.height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
    glViewport(0, 0, source.width, source.height);
    // Binding the target above displaced the source on unit 0; without this the shader would
    // sample the texture it is drawing into.
    glBindTexture(GL_TEXTURE_2D, sourceTexture);

    const GlProgram& program = found->second;
    glUseProgram(program.Id());
    // Uniform values stay with the program, so they survive Draw selecting it again.
    for (const auto& [id, value] : material.properties.floats)
        glUniform1f(program.Uniform(Shader::PropertyName(id).c_str()), value);
    DrawFullScreen(program);

    destination.width = source.width;
    destination.height = source.height;
    destination.pixels.resize(source.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, source.width, source.height, GL_RGBA, GL_FLOAT, destination.pixels.data());
    // The pass ran in 32-bit floats, so the precision of a half-float destination is applied
    // afterwards.
    if (destination.IsHalf())
        for (glm::vec4& p : destination.pixels)
            p = RoundToHalf(p);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool ImageEffectRenderer::HasEffects(const Camera& camera) {
    for (auto& b : camera.gameObject->behaviours)
        if (auto* e = dynamic_cast<ImageEffect*>(b.get()); e && e->IsActiveAndEnabled()) return true;
    return false;
}

// Reads from frameFbo and draws to drawFbo. With no active effect or an empty size it returns
// before touching GL, so drawFbo receives nothing.
void ImageEffectRenderer::ApplyCameraEffects(const Camera& camera, unsigned frameFbo, unsigned drawFbo, int w,
                                             int h) {
    std::vector<ImageEffect*> effects;
    for (auto& b : camera.gameObject->behaviours)
        if (auto* e = dynamic_cast<ImageEffect*>(b.get()); e && e->IsActiveAndEnabled()) effects.push_back(e);
    if (effects.empty() || w <= 0 || h <= 0) return;

    RenderTexture image(w, h, 0, RenderTextureFormat::ARGBFloat);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, image.pixels.data());
    for (ImageEffect* effect : effects) {
        RenderTexture destination(w, h, 0, RenderTextureFormat::ARGBFloat);
        effect->OnRenderImage(image, destination);
        // Each result becomes the next effect's input: with two effects, the second sees the first
        // one's output and not the frame.
        image = std::move(destination);
    }
    if (image.width != w || image.height != h || !image.IsCreated()) return; // an effect left nothing usable
    // Framebuffer and viewport are set afresh, whatever the effects left bound, and they stay set
    // on return.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, w, h);
    Upload(image);
    DrawFullScreen(copy);
}

} // namespace platform::sdl
