#pragma once

#include <functional>

namespace platform {

class Material;
class RenderTexture;

// Copies between render targets.
class Graphics {
public:
    // Resizes `destination` to the source's size when they differ (format kept) and copies.
    static void Blit(const RenderTexture& source, RenderTexture& destination);
    // Through every pass of the material's shader (pass -1) or one pass. Throws std::logic_error
    // when no backend draws materials (headless) or the material has no shader.
    static void Blit(const RenderTexture& source, RenderTexture& destination, const Material& material,
                     int pass = -1);

    // Installed by a backend that draws materials (the GL one while its window lives).
    static inline std::function<void(const RenderTexture&, RenderTexture&, const Material&, int)>
        materialBlitter;
};

} // namespace platform
