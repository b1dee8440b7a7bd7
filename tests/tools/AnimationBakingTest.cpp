/*
 * Checks the bakers that turn animation clips into textures, with a column per vertex and a row
 * per frame, and the system that shows one of several instanced renderers. The fixture builds a
 * small rig, and its helpers add vertices, clips and a player before a test attaches a baker.
 * Texture sizes are compared with worked numbers, texels with the same pose skinned afresh by
 * BakeMesh. The last test needs no rig and drives its system through game events.
 */
#include "tools/AnimationClipTextureBaker.h"
#include "tools/AnimationTextureBaker.h"
#include "tools/AnimatorTextureBaker.h"
#include "tools/InstancingAnimationSystem.h"

#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "platform/Engine.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/time/Time.h"
#include "runtime/MasterSystem.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A rig "hero": a bone that the clips move and a skinned mesh in a child, every vertex on the
// bone except vertex 0, which stays on the root. Clips slide the bone along x by their length
// per second and lift it by y = t^2.
class BakingTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Scene* scene = &engine->SetScene(std::make_unique<Scene>("bake", true));
    SceneObject* hero = nullptr;
    Transform* bone = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    Mesh mesh;
    // Held by pointer so that the addresses given to players and bakers stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<AnimationClip>> clips;
    ComputeShader infoTexGen;
    AnimatorController controller;

    void SetUp() override {
        // The clock is static and would otherwise carry over from the test before.
        Time::Reset();
        hero = scene->CreateObject("hero");
        bone = &scene->CreateObject("bone", &hero->transform)->transform;
        SceneObject* body = scene->CreateObject("body", &hero->transform);
        body->transform.localPosition = {0, 0, 1};
        skin = body->AddBehaviour<SkinnedMeshRenderer>();
        skin->sharedMesh = &mesh;
        // Index 0 is the root and 1 the moving bone; the bind poses below and the bone indices in
        // Vertices() rely on this order.
        skin->bones = {&hero->transform, bone};
        // Bound where the body sits: the bind poses take the mesh into each bone's space.
        mesh.bindposes = {hero->transform.WorldToLocalMatrix() * body->transform.LocalToWorldMatrix(),
                          bone->WorldToLocalMatrix() * body->transform.LocalToWorldMatrix()};
    }
    void Vertices(int count) {
        mesh.vertices.clear();
        mesh.boneWeights.clear();
        for (int v = 0; v < count; ++v) {
            // Vertices stand 0.01 apart along x, so a texel from the wrong column shows up as a
            // wrong position.
            mesh.vertices.push_back({0.01f * static_cast<float>(v), 0, 0});
            BoneWeight w;
            w.boneIndex0 = v == 0 ? 0 : 1;
            w.weight0 = 1.0f;
            mesh.boneWeights.push_back(w);
        }
        mesh.normals.assign(static_cast<size_t>(count), {0, 1, 0});
        mesh.tangents.assign(static_cast<size_t>(count), {1, 0, 0, -1});
    }
    AnimationClip* Clip(const char* name, float length) {
        auto clip = std::make_unique<AnimationClip>();
        clip->name = name;
        clip->length = length;
        clip->SetCurve("bone", "localPosition.x", AnimationCurve::Linear(0, 0, length, length));
        AnimationCurve lift;
        for (int k = 0; k <= 8; ++k) {
            const float t = length * static_cast<float>(k) / 8.0f;
            // Each key carries the slope 2t of the parabola: for length 1, key 4 sits at t = 0.5
            // with height 0.25 and slope 1.
            lift.AddKey({t, t * t, 2 * t, 2 * t});
        }
        clip->SetCurve("bone", "localPosition.y", lift);
        // A quarter turn over the clip, so normals and tangents move too.
        clip->SetCurve("bone", "localRotation.y", AnimationCurve::Linear(0, 0, length, 0.7071f));
        // Both curves end at 0.7071, the sine and cosine of 45 degrees, which as a quaternion is a
        // turn of 90 degrees about y.
        clip->SetCurve("bone", "localRotation.w", AnimationCurve::Linear(0, 1, length, 0.7071f));
        clips.push_back(std::move(clip));
        return clips.back().get();
    }
    void UseController(std::initializer_list<AnimationClip*> motions) {
        // Each call adds another layer, so a test calls this once with all its motions.
        AnimatorLayer& layer = controller.layers.emplace_back();
        for (AnimationClip* c : motions) {
            AnimatorState& s = layer.states.emplace_back();
            s.name = c->name;
            s.length = c->length;
            s.motion = c;
        }
        hero->AddBehaviour<Animator>()->controller = &controller;
    }
    void UseLegacy(std::initializer_list<AnimationClip*> motions) {
        hero->AddBehaviour<LegacyAnimation>()->clips = motions;
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i)
            engine->Frame(1.0f / 60.0f);
    }
};

// The expected width is the vertex count rounded up to a power of two, while entries counts only
// real vertices times samples: 1000 vertices over 32 frames give width 1024 but 32000 entries.
struct Shape {
    int width, frames;
    size_t entries;
};

// The suffix of the third texture is a parameter because the bakers name it differently,
// "tangentTex" or "tanTex".
void ExpectBaked(const AnimationBaking::ClipTextures& t, const std::string& prefix, const char* tangent,
                 Shape s) {
    for (const RenderTexture* rt : {t.position.get(), t.normal.get(), t.tangent.get()}) {
        EXPECT_EQ(rt->width, s.width);
        EXPECT_EQ(rt->height, s.frames);
        EXPECT_EQ(rt->format, RenderTextureFormat::ARGBHalf);
        EXPECT_EQ(rt->depth, 0);
        EXPECT_TRUE(rt->enableRandomWrite);
    }
    EXPECT_EQ(t.position->name, prefix + ".posTex");
    EXPECT_EQ(t.normal->name, prefix + ".normTex");
    EXPECT_EQ(t.tangent->name, prefix + "." + tangent);
    EXPECT_EQ(t.frames, s.frames);
    EXPECT_EQ(t.infoCount, s.entries);
}

} // namespace

TEST(AnimationBakingFrames, TwentySamplesASecondRoundedUpToAPowerOfTwo) {
    struct Case {
        float length;
        int frames;
    };
    // One second gives 20 samples and so 32 frames, two seconds 40 and so 64. 0.8 s gives exactly
    // 16, which must not be pushed up to 32 by float rounding, and an empty clip still gets one
    // frame.
    for (Case c : {Case{1.0f, 32}, Case{0.8f, 16}, Case{0.05f, 1}, Case{0.0f, 1}, Case{2.0f, 64}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(AnimationBaking::FrameCount(c.length), c.frames);
    }
    EXPECT_EQ(AnimationBaking::NextPowerOfTwo(1000), 1024);
    EXPECT_EQ(AnimationBaking::NextPowerOfTwo(1024), 1024);
    EXPECT_THROW(AnimationBaking::FrameCount(-1.0f), std::invalid_argument);
}

TEST_F(BakingTest, EachBakerMakesThreeTexturesPerClipOfTheSizeTheClipNeeds) {
    Vertices(1000);
    AnimationClip* walk = Clip("walk", 1.0f);
    AnimationClip* hop = Clip("hop", 0.8f);

    UseLegacy({walk, hop});
    auto* legacy = hero->AddBehaviour<AnimationTextureBaker>();
    legacy->infoTexGen = &infoTexGen;
    auto* byClip = hero->AddBehaviour<AnimationClipTextureBaker>();
    byClip->infoTexGen = &infoTexGen;
    // Reset() reads the clips from the player on the object, so UseLegacy() has to come first.
    byClip->Reset();
    EXPECT_EQ(byClip->clips, (std::vector<AnimationClip*>{walk, hop}));
    RunFrames(1); // starts the legacy baker
    byClip->Bake();

    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(legacy->bakedClips.size(), 2u);
    ExpectBaked(legacy->bakedClips[0], "hero.walk", "tangentTex", {1024, 32, 32000});
    // 0.8 s needs 16 rows, and 1000 vertices times 16 make 16000 entries.
    ExpectBaked(legacy->bakedClips[1], "hero.hop", "tangentTex", {1024, 16, 16000});
    ASSERT_EQ(byClip->bakedClips.size(), 2u);
    ExpectBaked(byClip->bakedClips[0], "hero.walk", "tanTex", {1024, 32, 32000});
    ExpectBaked(byClip->bakedClips[1], "hero.hop", "tanTex", {1024, 16, 16000});
}

TEST_F(BakingTest, TheAnimatorBakerSamplesOneFrameMoreOverSeveralFramesAndLeavesTheSpeedAtZero) {
    Vertices(1000);
    InstallAnimation(*engine);
    AnimationClip* walk = Clip("walk", 1.0f);
    UseController({walk});
    auto* baker = hero->AddBehaviour<AnimatorTextureBaker>();
    baker->infoTexGen = &infoTexGen;
    // At one sample a frame, 30 frames cannot cover the 33 samples; the 10 further frames below
    // leave some to spare for the start.
    RunFrames(30);
    EXPECT_FALSE(baker->finished); // a frame per sample
    RunFrames(10);
    ASSERT_TRUE(baker->finished);
    ASSERT_EQ(baker->bakedClips.size(), 1u);
    // The extra sample shows only in the entries, 33 times 1000; the texture keeps its 32 rows.
    ExpectBaked(baker->bakedClips[0], "hero.walk", "tangentTex", {1024, 32, 33000});
    EXPECT_EQ(hero->GetBehaviour<Animator>()->speed, 0.0f);
    // Row 8 was posed by the animator at a quarter of the clip.
    walk->SampleAnimation(hero, 0.25f);
    Mesh posed;
    skin->BakeMesh(posed);
    // Vertex 999 is the last one and hangs on the moving bone, so a pose from the wrong moment
    // would show.
    const glm::vec4 texel = baker->bakedClips[0].position->GetPixel(999, 8);
    EXPECT_NEAR(glm::distance(glm::vec3(texel), posed.vertices[999]), 0.0f, 2e-3f);
}

TEST_F(BakingTest, ABakedTexelHoldsTheSkinnedPoseOfItsVertexAndFrame) {
    Vertices(5);
    AnimationClip* walk = Clip("walk", 1.0f);
    auto* baker = hero->AddBehaviour<AnimationClipTextureBaker>();
    baker->infoTexGen = &infoTexGen;
    baker->clips = {walk};
    baker->Bake();
    const AnimationBaking::ClipTextures& t = baker->bakedClips.at(0);
    // Five vertices round up to 8 columns, which leaves columns 5 to 7 unused.
    ASSERT_EQ(t.position->width, 8);

    Mesh posed;
    for (int frame : {0, 7, 31}) {
        SCOPED_TRACE(frame);
        // Row f holds the time f / 32 of this one-second clip, so the last row, 31, lies one step
        // before the clip's end. Posing the hero again does not touch the textures already baked.
        walk->SampleAnimation(hero, static_cast<float>(frame) / 32.0f);
        skin->BakeMesh(posed);
        for (int v = 0; v < 5; ++v) {
            const glm::vec4 p = t.position->GetPixel(v, frame), n = t.normal->GetPixel(v, frame),
                            tan = t.tangent->GetPixel(v, frame);
            for (int c = 0; c < 3; ++c) {
                // Half floats keep 11 significant bits.
                EXPECT_NEAR(p[c], posed.vertices[v][c], 2e-3f) << "vertex " << v;
                EXPECT_NEAR(n[c], posed.normals[v][c], 2e-3f) << "vertex " << v;
                EXPECT_NEAR(tan[c], posed.tangents[v][c], 2e-3f) << "vertex " << v;
            }
        }
        // The root's vertex 0 does not move; the bone's do.
        EXPECT_NEAR(t.position->GetPixel(0, frame).x, 0.0f, 1e-3f);
        // Guards against a bake that repeats one pose in every row, which the comparison alone
        // would miss if sampling itself stood still.
        EXPECT_NE(t.position->GetPixel(4, 31), t.position->GetPixel(4, 0));
        // Columns past the last vertex stay transparent black.
        EXPECT_EQ(t.position->GetPixel(6, frame), glm::vec4(0.0f));
    }
}

TEST_F(BakingTest, ResetTakesTheClipsOfTheAnimatorsControllerWithoutALegacyPlayer) {
    AnimationClip* a = Clip("a", 1.0f);
    AnimationClip* b = Clip("b", 1.0f);
    // Clip a is used by two states but must be listed once, at the place where it first appears.
    UseController({a, b, a});
    auto* baker = hero->AddBehaviour<AnimationClipTextureBaker>();
    baker->Reset();
    EXPECT_EQ(baker->clips, (std::vector<AnimationClip*>{a, b}));
}

TEST(InstancingAnimationSystemTest, PlayingIndexOneOfThreeShowsOnlyTheSecondFromNow) {
    RegisterGameTypes();
    Time::Reset();
    Time::timeSinceLevelLoad = 12.5f;
    Scene scene{"crowd", true};
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
        renderers.push_back(scene.CreateObject("copy")->AddBehaviour<MeshRenderer>());
    // Set beforehand to show that playing adds its value to the block instead of replacing the
    // block.
    MaterialPropertyBlock kept;
    kept.SetFloat("_Additive", 0.5f);
    renderers[1]->SetPropertyBlock(kept);

    GameStat stat;
    std::vector<std::unique_ptr<Tamsel::AGameSystem>> systems;
    systems.push_back(std::make_unique<InstancingAnimationSystem>());
    Tamsel::MasterSystem master(&stat, std::move(systems), &scene);
    // The system is reached only through the master's events, so this also checks that it
    // subscribed when the master was built.
    master.gameEvent->onPlayInstancingAnimation.Invoke(renderers, 1);

    const int dt = Shader::PropertyToID("_DT");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(renderers[i]->gameObject->ActiveSelf(), i == 1);
        // The hidden renderers must not get a start time either.
        EXPECT_EQ(renderers[i]->PropertyBlock().HasFloat(dt), i == 1);
    }
    EXPECT_FLOAT_EQ(renderers[1]->PropertyBlock().GetFloat(dt), 12.5f);
    EXPECT_FLOAT_EQ(renderers[1]->PropertyBlock().GetFloat("_Additive"), 0.5f); // the rest of its block stays

    Time::timeSinceLevelLoad = 20.0f;
    // Renderer 0 was hidden above and has no time yet; this event stamps the current one all the
    // same, without needing a play first.
    master.gameEvent->onUpdateInstancingDeltaTime.Invoke(renderers[0]);
    EXPECT_FLOAT_EQ(renderers[0]->PropertyBlock().GetFloat(dt), 20.0f);
    // Puts the static clock back so that 20 seconds do not leak into later tests.
    Time::Reset();
}
