#pragma once

#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Shader.h"
#include "runtime/AGameSystem.h"

#include <vector>

namespace platform {
class MeshRenderer;
}

// Feeds the instanced animation shader its start time ("_DT", seconds since the level was
// loaded) and switches which of a set of baked meshes shows. The game does not register it.
class InstancingAnimationSystem : public Tamsel::AGameSystem {
public:
    platform::MaterialPropertyBlock materialBlock; // reused for every renderer
    static inline const int shaderDeltaTimeHash = platform::Shader::PropertyToID("_DT");

    void SetupEvents() override;
    void OnUpdateInstancingDeltaTime(platform::MeshRenderer* meshRenderer);
    // Only renderer `index` stays shown, its animation started from now.
    void OnPlayInstancingAnimation(const std::vector<platform::MeshRenderer*>& meshRenderers, int index);
};
