#include "tools/GrayScaleEffect.h"

#include "platform/render/Graphics.h"

void GrayScaleEffect::Awake() {
    material = std::make_unique<platform::Material>(platform::Shader::Find("Hidden/GrayScale"));
}

void GrayScaleEffect::OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination) {
    if (intensity == 0.0f || !material) {
        platform::Graphics::Blit(source, destination);
        return;
    }
    material->SetFloat("_bwBlend", intensity);
    platform::Graphics::Blit(source, destination, *material);
}
