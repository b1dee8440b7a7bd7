#pragma once

#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"

#include <memory>

// Blends the camera's finished image towards grey by `intensity` (0 = off, 1 = grey).
class GrayScaleEffect : public platform::ImageEffect {
public:
    float intensity = 0.0f;
    std::unique_ptr<platform::Material> material; // made at creation

    template <class V>
    void Fields(V& v) {
        v("intensity", intensity);
    }

    void Awake() override;
    void OnRenderImage(platform::RenderTexture& source, platform::RenderTexture& destination) override;

private:
    bool warned = false;
};
