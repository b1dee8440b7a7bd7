/*
 * Tests what poses a skeleton and what a skinned mesh makes of that pose. Each test builds its own
 * two-bone Rig; clips write local transform values into the bones, either sampled directly or
 * through LegacyAnimation or Animator, and BakeMesh turns bone transforms into vertices. Clips,
 * controllers and meshes belong to the test and are handed over as plain pointers. Time moves only
 * when a test sets it or calls Advance, so expected values follow from the curves by hand.
 */
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.x << ", " << a.y << ", " << a.z;
}

// Two bones side by side under a root, a skinned renderer at the root, bound in the rest pose.
struct Rig {
    // Members are initialised in declaration order: the scene must precede root, and root must
    // precede the bones and the renderer made from it.
    Scene scene{"rig", true};
    SceneObject* root = scene.CreateObject("root");
    Transform* left = &scene.CreateObject("left", &root->transform)->transform;
    Transform* right = &scene.CreateObject("right", &root->transform)->transform;
    SkinnedMeshRenderer* skin = root->AddBehaviour<SkinnedMeshRenderer>();
    Mesh mesh;

    Rig() {
        root->transform.localPosition = {10, 0, 0}; // baked vertices stay in the renderer's space
        left->localPosition = {-1, 0, 0};
        right->localPosition = {1, 0, 0};
        mesh.vertices = {{-1, 1, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        mesh.tangents = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
        // The fields left unset rely on BoneWeight's defaults; onLeft and half need boneIndex0 to
        // be 0, the left bone.
        BoneWeight onLeft, onRight, half;
        onLeft.weight0 = 1;
        onRight.boneIndex0 = 1;
        onRight.weight0 = 1;
        half.boneIndex1 = 1;
        half.weight0 = half.weight1 = 0.5f;
        mesh.boneWeights = {onLeft, onRight, half};
        // A bind pose takes a point from the renderer's space to the bone's: (-1, 1, 0) becomes
        // (0, 1, 0) for left. It must be computed after the rest positions are set, and in the
        // same order as skin->bones, because the weights index both.
        for (Transform* b : {left, right})
            mesh.bindposes.push_back(b->WorldToLocalMatrix() * root->transform.LocalToWorldMatrix());
        skin->sharedMesh = &mesh;
        skin->bones = {left, right};
    }
};

} // namespace

TEST(SkinnedMeshRendererTest, BakesVerticesByTheirWeightedBonesInItsOwnSpace) {
    Rig rig;
    Mesh baked;
    rig.skin->BakeMesh(baked); // rest pose: as modelled
    for (size_t v = 0; v < 3; ++v)
        ExpectNear(baked.vertices[v], rig.mesh.vertices[v]);

    // Only the vertices weighted to right should rise by 2; the one fully on left must not notice.
    rig.right->localPosition += glm::vec3(0, 2, 0);
    rig.left->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    rig.skin->BakeMesh(baked);
    ExpectNear(baked.vertices[1], {1, 3, 0});
    // Left turns a quarter about z around (-1, 0): (0, 1) from it goes to (-1, 0).
    ExpectNear(baked.vertices[0], {-2, 0, 0});
    ExpectNear(baked.normals[0], {-1, 0, 0});
    EXPECT_EQ(baked.tangents[0].w, -1.0f);
    // Half on each: the average of where each bone would take it.
    ExpectNear(baked.vertices[2], 0.5f * (glm::vec3(-2, 1, 0) + glm::vec3(0, 3, 0)));
    // The two bones take this normal to (-1, 0, 0) and (0, 1, 0). Their average is only about
    // 0.707 long, so the bake has to normalise it again.
    EXPECT_NEAR(glm::length(baked.normals[2]), 1.0f, 1e-5f);

    // Leaves one bone for two bind poses while weights still name index 1, which must be refused
    // rather than read past the end.
    rig.skin->bones.pop_back();
    EXPECT_THROW(rig.skin->BakeMesh(baked), std::invalid_argument);
}

TEST(AnimationClipTest, SamplesCurvesOntoTheTransformsTheirPathsName) {
    Rig rig;
    Transform* tip = &rig.scene.CreateObject("tip", rig.right)->transform;
    AnimationClip clip;
    // Paths are relative to the sampled object, with a slash between levels. The line runs from
    // value 0 at time 0 to 4 at time 1, so time 0.5 gives 2.
    clip.SetCurve("right/tip", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 4));
    // The empty path names the sampled object itself.
    clip.SetCurve("", "localScale.x", AnimationCurve::Constant(0, 1, 3));
    // Only y and w: the rest of the rotation comes from the current one, then it is normalised.
    clip.SetCurve("left", "localRotation.y", AnimationCurve::Constant(0, 1, 1));
    clip.SetCurve("left", "localRotation.w", AnimationCurve::Constant(0, 1, 1));
    // No such object exists under the root: sampling skips this curve, whereas an unknown property
    // name is already refused by SetCurve.
    clip.SetCurve("nobody", "localPosition.x", AnimationCurve::Constant(0, 1, 9));
    EXPECT_THROW(clip.SetCurve("left", "position.x", {}), std::invalid_argument);

    clip.SampleAnimation(rig.root, 0.5f);
    EXPECT_FLOAT_EQ(tip->localPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(rig.root->transform.localScale.x, 3.0f);
    EXPECT_FLOAT_EQ(rig.root->transform.localScale.y, 1.0f);
    // With x and z at 0, y = w = 1 normalises to about 0.707 each, and 2 * acos(0.707) is 90
    // degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(rig.left->localRotation)), 90.0f, 1e-3f);
}

TEST(LegacyAnimationTest, PlaysOneStateByNameAndSamplesItAtItsTime) {
    Rig rig;
    AnimationClip up, side;
    up.name = "up";
    up.SetCurve("left", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1));
    side.name = "side";
    side.SetCurve("left", "localPosition.z", AnimationCurve::Linear(0, 0, 1, 1));
    auto* player = rig.root->AddBehaviour<LegacyAnimation>();
    player->clips = {&up, &side};
    ASSERT_EQ(player->GetClipCount(), 2);
    EXPECT_EQ(player->States()[1].name, "side");
    EXPECT_FALSE(player->Play("jump"));
    ASSERT_TRUE(player->Play("up"));
    (*player)["up"]->time = 0.25f;
    // Sample poses at the time just written to the state; no time has to pass.
    player->Sample();
    EXPECT_FLOAT_EQ(rig.left->localPosition.y, 0.25f);
    // Playing one state stops the other, so the next Sample touches z alone and y keeps its last
    // value.
    player->Play("side");
    EXPECT_FALSE(player->IsPlaying("up"));
    (*player)["side"]->time = 0.5f;
    player->Sample();
    EXPECT_FLOAT_EQ(rig.left->localPosition.z, 0.5f);
    EXPECT_FLOAT_EQ(rig.left->localPosition.y, 0.25f); // the stopped state no longer poses
}

TEST(AnimatorPoseTest, TheStateThatPlaysPosesTheObjectFromItsClipEachAdvance) {
    Rig rig;
    AnimationClip walk;
    walk.name = "walk";
    walk.length = 2.0f;
    walk.SetCurve("left", "localPosition.y", AnimationCurve::Linear(0, 0, 2, 2));
    AnimatorController controller;
    AnimatorLayer& layer = controller.layers.emplace_back();
    AnimatorState& state = layer.states.emplace_back();
    state.name = "walk";
    state.length = 2.0f;
    state.loop = true;
    state.motion = &walk;
    EXPECT_EQ(controller.AnimationClips(), std::vector<AnimationClip*>{&walk});
    auto* animator = rig.root->AddBehaviour<Animator>();
    animator->controller = &controller;

    // Half a second into a state of 2 is the fraction 0.25, which the clip's own length of 2 turns
    // back into time 0.5.
    animator->Advance(0.5f);
    EXPECT_FLOAT_EQ(rig.left->localPosition.y, 0.5f);
    animator->Advance(2.0f); // a loop later: the clip plays its fraction again
    EXPECT_NEAR(rig.left->localPosition.y, 0.5f, 1e-5f);
    animator->speed = 0.0f;
    // The last argument is a fraction of the state, not seconds: 0.75 * 2 = 1.5. At speed 0
    // Advance moves no time but still applies the pose.
    animator->Play("walk", 0, 0.75f);
    animator->Advance(0.1f); // held where Play put it
    EXPECT_NEAR(rig.left->localPosition.y, 1.5f, 1e-5f);
}
