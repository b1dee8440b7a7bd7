#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "tools/AnimationBaking.h"

#include <vector>

namespace platform {
class ComputeShader;
class Shader;
} // namespace platform

// Bakes every state of the legacy clip player on its object, when the object starts, into
// position, normal and tangent textures ("{object}.{state}.posTex", ".normTex", ".tangentTex").
class AnimationTextureBaker : public platform::SceneBehaviour {
public:
    platform::ComputeShader* infoTexGen = nullptr;
    platform::Shader* playShader = nullptr; // the player's shader; the bake does not use it
    // Every clip baked so far, in bake order; the textures live as long as the baker, as GPU
    // textures would live on after the bake.
    std::vector<AnimationBaking::ClipTextures> bakedClips;

    template <class V>
    void Fields(V& v) {
        v("infoTexGen", infoTexGen);
    }

    void Start() override;
};
