/*
 * Copies one render target into another, either directly on the CPU pixels or through the drawing
 * function that a backend has installed in materialBlitter.
 */
#include "platform/render/Graphics.h"

#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

#include <stdexcept>

namespace platform {

void Graphics::Blit(const RenderTexture& source, RenderTexture& destination) {
    if (&source == &destination) return;
    if (destination.width != source.width || destination.height != source.height) {
        destination.width = source.width;
        destination.height = source.height;
    }
    // Assigning the whole vector also resizes it, which keeps it in step with the size set above.
    destination.pixels = source.pixels;
    // Whatever the destination keeps of each value (half floats round) applies to copies too.
    if (destination.IsHalf() && !source.IsHalf())
        for (glm::vec4& p : destination.pixels)
            p = RoundToHalf(p);
}

void Graphics::Blit(const RenderTexture& source, RenderTexture& destination, const Material& material,
                    int pass) {
    // Has to come first, as the next error message reads the shader's name.
    if (!material.shader) throw std::logic_error("Graphics::Blit: the material has no shader");
    if (!materialBlitter)
        throw std::logic_error("Graphics::Blit: nothing draws the shader '" + material.shader->name +
                               "' here (no window)");
    materialBlitter(source, destination, material, pass);
}

} // namespace platform
