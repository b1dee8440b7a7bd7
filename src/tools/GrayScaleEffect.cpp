#include "tools/GrayScaleEffect.h"

#include "platform/log/Log.h"
#include "platform/render/Graphics.h"

void GrayScaleEffect::Awake() {
    material = std::make_unique<platform::Material>(platform::Shader::Find("Hidden/GrayScale"));
}

void GrayScaleEffect::OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination) {
    if (intensity == 0.0f || !material) {
        platform::Graphics::Blit(source, destination);
        return;
    }
    if (!material->shader) {
        // Nothing drew the shader when this effect was made (no window yet): show the image as it is.
        platform::Graphics::Blit(source, destination);
        if (!warned)
            platform::Log::Warning("GrayScaleEffect: there is no shader \"Hidden/GrayScale\" to draw with");
        warned = true;
        return;
    }
    material->SetFloat("_bwBlend", intensity);
    platform::Graphics::Blit(source, destination, *material);
}
