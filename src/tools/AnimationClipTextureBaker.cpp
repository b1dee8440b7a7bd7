/*
 * Bakes a list of clips in one blocking call, without a player or animator running them. Reset
 * fills the list from whatever animation source the object has, and Bake then poses the object
 * sample by sample, collects the vertices and appends one texture set per clip to bakedClips. The
 * object is left in the last sampled pose.
 */
#include "tools/AnimationClipTextureBaker.h"

#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"

#include <stdexcept>

void AnimationClipTextureBaker::Reset() {
    if (auto* animation = gameObject->GetBehaviour<platform::LegacyAnimation>()) {
        clips.assign(static_cast<size_t>(animation->GetClipCount()), nullptr);
        for (size_t i = 0; i < clips.size(); ++i)
            clips[i] = animation->States()[i].clip;
        return;
    }
    // Without a usable animator either, clips keeps its previous content.
    if (auto* animator = gameObject->GetBehaviour<platform::Animator>(); animator && animator->controller)
        clips = animator->controller->AnimationClips();
}

void AnimationClipTextureBaker::Bake() {
    AnimationBaking::RegisterInfoTexGenKernel();
    auto* skin = gameObject->GetBehaviourInChildren<platform::SkinnedMeshRenderer>(true);
    if (!skin || !skin->sharedMesh || !infoTexGen)
        throw std::logic_error("AnimationClipTextureBaker on '" + gameObject->name +
                               "': needs a skinned mesh renderer with a mesh and infoTexGen");
    const int vertexCount = skin->sharedMesh->VertexCount();
    platform::Mesh scratch;
    for (platform::AnimationClip* clip : clips) {
        // Empty slots in the list are skipped, so indices in bakedClips can differ from those in
        // clips.
        if (!clip) continue;
        const int frames = AnimationBaking::FrameCount(clip->length);
        AnimationBaking::ClipTextures textures =
            AnimationBaking::MakeTextures(gameObject->name, clip->name, "tanTex", vertexCount, frames);
        std::vector<VertInfo> info;
        info.reserve(static_cast<size_t>(vertexCount) * static_cast<size_t>(frames));
        // Dividing by the rounded-up row count spreads the rows over the whole clip: 1 s in 32
        // rows gives steps of 0.03125 s, not sampleInterval. The last row is at 0.96875 s, so the
        // end pose itself is not baked and a looping reader goes on to row 0.
        const float step = clip->length / static_cast<float>(frames);
        for (int i = 0; i < frames; ++i) {
            clip->SampleAnimation(gameObject, step * static_cast<float>(i));
            AnimationBaking::AppendPose(*skin, scratch, info);
        }
        AnimationBaking::WriteTextures(*infoTexGen, info, textures);
        bakedClips.push_back(std::move(textures));
    }
}
