#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "tools/AnimationBaking.h"

#include <vector>

namespace platform {
class AnimationClip;
class ComputeShader;
class Shader;
} // namespace platform

// Bakes the clips of `clips` by sampling each straight onto its object, when a developer asks
// (Bake); textures "{object}.{clip}.posTex", ".normTex", ".tanTex".
class AnimationClipTextureBaker : public platform::SceneBehaviour {
public:
    platform::ComputeShader* infoTexGen = nullptr;
    platform::Shader* playShader = nullptr; // not used by the bake
    std::vector<platform::AnimationClip*> clips;
    std::vector<AnimationBaking::ClipTextures> bakedClips; // see AnimationTextureBaker

    template <class V>
    void Fields(V& v) {
        v("infoTexGen", infoTexGen);
        v("clips", clips);
    }

    // Fills `clips` from the object's legacy clip player, else from its animator's controller.
    void Reset();
    // Throws std::logic_error without a skinned mesh renderer with a mesh or without infoTexGen.
    void Bake();
};
