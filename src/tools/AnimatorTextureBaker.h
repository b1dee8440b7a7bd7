#pragma once

#include "platform/routines/Routine.h"
#include "platform/scene/SceneBehaviour.h"
#include "tools/AnimationBaking.h"

#include <vector>

namespace platform {
class ComputeShader;
class Shader;
} // namespace platform

// Bakes the clips of its animator's controller, when the object starts, over several frames on
// the engine's routine runner: each state is played at its sample times with the animator's
// speed at 0 and baked a frame later, once the animator has posed it. Textures
// "{object}.{clip}.posTex", ".normTex", ".tangentTex". Leaves the animator's speed at 0.
class AnimatorTextureBaker : public platform::SceneBehaviour {
public:
    platform::ComputeShader* infoTexGen = nullptr;
    platform::Shader* playShader = nullptr;                // not used by the bake
    std::vector<AnimationBaking::ClipTextures> bakedClips; // see AnimationTextureBaker
    bool finished = false;

    template <class V>
    void Fields(V& v) {
        v("infoTexGen", infoTexGen);
    }

    void Start() override;
    platform::Routine BakeIE();
};
