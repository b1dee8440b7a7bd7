/*
 * Bakes an animator's clips in a routine that gives up control between samples, because the
 * animator poses the mesh during the engine's own frame. Start only launches the routine;
 * bakedClips grows clip by clip, and finished tells when the set is complete.
 */
#include "tools/AnimatorTextureBaker.h"

#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"

#include <stdexcept>

void AnimatorTextureBaker::Start() {
    platform::StartRoutine(BakeIE());
}

platform::Routine AnimatorTextureBaker::BakeIE() {
    AnimationBaking::RegisterInfoTexGenKernel();
    auto* animator = gameObject->GetBehaviour<platform::Animator>();
    auto* skin = gameObject->GetBehaviourInChildren<platform::SkinnedMeshRenderer>();
    if (!animator || !animator->controller || !skin || !skin->sharedMesh || !infoTexGen)
        throw std::logic_error("AnimatorTextureBaker on '" + gameObject->name +
                               "': needs an animator with a controller, a skinned mesh renderer with a mesh "
                               "and infoTexGen");
    const int vertexCount = skin->sharedMesh->VertexCount();
    platform::Mesh scratch;
    for (platform::AnimationClip* clip : animator->controller->AnimationClips()) {
        const int frames = AnimationBaking::FrameCount(clip->length);
        AnimationBaking::ClipTextures textures =
            AnimationBaking::MakeTextures(gameObject->name, clip->name, "tangentTex", vertexCount, frames);
        std::vector<VertInfo> info;
        info.reserve(static_cast<size_t>(vertexCount) * static_cast<size_t>(frames + 1));
        // The clip's name is used as the state's name, so the controller needs a state called the
        // same as each clip.
        animator->Play(clip->name);
        // With the speed at 0 the animator does not advance by itself during the waits, and the
        // pose depends only on the time given to Play.
        animator->speed = 0.0f;
        co_await platform::NextFrame{};
        // One sample more than rows: the last lies past the textures and is not written.
        for (int i = 0; i <= frames; ++i) {
            // The time is a fraction of the state, not seconds: with 32 frames, i = 8 asks for
            // 0.25. The wait after it lets the animator apply that pose before it is baked.
            animator->Play(clip->name, 0, static_cast<float>(i) / static_cast<float>(frames));
            co_await platform::NextFrame{};
            AnimationBaking::AppendPose(*skin, scratch, info);
        }
        AnimationBaking::WriteTextures(*infoTexGen, info, textures);
        bakedClips.push_back(std::move(textures));
    }
    // Reached only after the last clip; an exception on the way leaves it false.
    finished = true;
}
