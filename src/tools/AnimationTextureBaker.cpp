/*
 * Bakes all states of the legacy player inside a single Start call, so the results are ready when
 * it returns. Each state is played, moved by hand to its sample times and evaluated at once, which
 * avoids waiting for frames. The player stays on the last state baked.
 */
#include "tools/AnimationTextureBaker.h"

#include "platform/animation/LegacyAnimation.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"

#include <stdexcept>

void AnimationTextureBaker::Start() {
    AnimationBaking::RegisterInfoTexGenKernel();
    auto* animation = gameObject->GetBehaviour<platform::LegacyAnimation>();
    auto* skin = gameObject->GetBehaviourInChildren<platform::SkinnedMeshRenderer>();
    if (!animation || !skin || !skin->sharedMesh || !infoTexGen)
        throw std::logic_error(
            "AnimationTextureBaker on '" + gameObject->name +
            "': needs a LegacyAnimation, a skinned mesh renderer with a mesh and infoTexGen");
    const int vertexCount = skin->sharedMesh->VertexCount();
    platform::Mesh scratch;
    for (platform::AnimationState& state : animation->States()) {
        const int frames = AnimationBaking::FrameCount(state.length());
        AnimationBaking::ClipTextures textures =
            AnimationBaking::MakeTextures(gameObject->name, state.name, "tangentTex", vertexCount, frames);
        std::vector<VertInfo> info;
        info.reserve(static_cast<size_t>(vertexCount) * static_cast<size_t>(frames));
        // The state is started before its time is set, so that the Sample calls below evaluate
        // this state.
        animation->Play(state.name);
        const float step = state.length() / static_cast<float>(frames);
        for (int i = 0; i < frames; ++i) {
            // Time, Sample and AppendPose must stay in this order, or a row would hold the pose of
            // the sample before it. A 0.8 s state has 16 rows 0.05 s apart, the last at 0.75 s.
            state.time = static_cast<float>(i) * step;
            animation->Sample();
            AnimationBaking::AppendPose(*skin, scratch, info);
        }
        AnimationBaking::WriteTextures(*infoTexGen, info, textures);
        bakedClips.push_back(std::move(textures));
    }
}
