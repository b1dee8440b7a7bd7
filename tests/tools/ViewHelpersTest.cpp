/*
 * Exercises small view and contact tools one by one in scenes built in code, without content
 * files. Where a tool can wake as soon as it is added, the scene is created running; where fields
 * must be set first, it is created stopped, then marked running and woken with AwakeActive.
 * Results are read from the component or texture the tool acts on, and warnings through a log
 * capture. Screen and RenderTexture::active are shared by the whole program, so tests that touch
 * them must leave them as later ones expect.
 */
#include "platform/log/Log.h"
#include "tools/BoneTest.h"
#include "tools/CameraDepthTextureMode.h"
#include "tools/CollisionHandler.h"
#include "tools/GrayScaleEffect.h"
#include "tools/RenderTextureToTexture2D.h"
#include "tools/SafeAreaFixer.h"
#include "tools/TriggerHandler.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Collects the tools' warnings while it lives.
struct WarningCapture {
    // Recording lasts as long as this member, so a test creates the capture just before the calls
    // whose warnings it counts.
    LogCapture log;
    std::vector<std::string> Lines() const { return log.Find(LogLevel::Warning, ""); }
};

} // namespace

TEST(RenderTextureToTexture2DTest, PicksTheTextureFormatOfTheRenderTexturesAndWarnsOfOthers) {
    struct Case {
        RenderTextureFormat from;
        TextureFormat to;
        bool warns;
    };
    // The last two rows are formats without a counterpart: they fall back to ARGB32 and warn, yet
    // still yield a texture of the right size.
    const Case cases[] = {
        {RenderTextureFormat::ARGB32, TextureFormat::ARGB32, false},
        {RenderTextureFormat::ARGBHalf, TextureFormat::RGBAHalf, false},
        {RenderTextureFormat::ARGBFloat, TextureFormat::RGBAFloat, false},
        {RenderTextureFormat::ARGBInt, TextureFormat::RGBA32, false},
        {RenderTextureFormat::Depth, TextureFormat::ARGB32, true},
        {RenderTextureFormat::RFloat, TextureFormat::ARGB32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        // Created inside the loop so that warnings from one case are not counted in the next.
        WarningCapture warnings;
        RenderTexture rt(4, 2, 0, c.from);
        // The far corner of a 4 by 2 texture, so swapped axes or a wrong row length would miss it.
        // 1.5 and -2 lie outside [0, 1] to tell clamping formats from float ones, and all four
        // values are exact in half precision, so equality can be demanded below.
        rt.SetPixel(3, 1, {1.5f, 0.25f, -2.0f, 1.0f});
        const Texture2D t = RenderTextureToTexture2D::Convert(rt);
        EXPECT_EQ(t.format, c.to);
        EXPECT_EQ(t.width, 4);
        EXPECT_EQ(t.height, 2);
        EXPECT_FALSE(t.mipChain);
        // A static, so a texture left active by the conversion would still be active for whatever
        // runs next.
        EXPECT_EQ(RenderTexture::active, nullptr);
        // Compares the whole list: exactly one warning with exactly this text, or none. The tool's
        // message and this string must change together.
        EXPECT_EQ(warnings.Lines(), c.warns ? std::vector<std::string>{"Unsuported RenderTextureFormat."}
                                            : std::vector<std::string>{});
        // Float textures keep values outside [0, 1]; 8-bit ones clamp them.
        const glm::vec4 expected = IsFloatFormat(c.to) ? glm::vec4(1.5f, 0.25f, -2.0f, 1.0f)
                                                       : glm::vec4(1.0f, 64.0f / 255.0f, 0.0f, 1.0f);
        // In 8 bits, 0.25 * 255 = 63.75 is stored as 64, hence 64/255; 1.5 becomes 1 and -2
        // becomes 0.
        EXPECT_EQ(t.GetPixel(3, 1), expected);
        EXPECT_EQ(t.revision, 0u); // not applied
    }
}

// 0.1 has no exact half: the nearest is about 0.0999756, some 0.000024 away. The first two checks
// show that the render texture already rounds when the pixel is set; the last demands that the
// conversion adds no further loss.
TEST(RenderTextureToTexture2DTest, HalfFloatTargetsKeepHalfPrecision) {
    RenderTexture rt(1, 1, 0, RenderTextureFormat::ARGBHalf);
    rt.SetPixel(0, 0, glm::vec4(0.1f));
    EXPECT_NE(rt.GetPixel(0, 0).x, 0.1f);
    EXPECT_NEAR(rt.GetPixel(0, 0).x, 0.1f, 1e-4f);
    const Texture2D t = RenderTextureToTexture2D::Convert(rt);
    EXPECT_EQ(t.GetPixel(0, 0), rt.GetPixel(0, 0));
}

TEST(GrayScaleEffectTest, AtIntensityZeroTheImagePassesUntouchedAndTheMaterialIsLeftAlone) {
    Scene scene{"view", true};
    // The scene is running, so adding the effect wakes it and the material exists at once.
    auto* effect = scene.CreateObject("camera")->AddBehaviour<GrayScaleEffect>();
    ASSERT_NE(effect->material, nullptr);
    RenderTexture source(3, 2, 0, RenderTextureFormat::ARGBFloat),
        destination(3, 2, 0, RenderTextureFormat::ARGBFloat);
    source.SetPixel(1, 1, {0.9f, 0.1f, 0.2f, 0.5f});
    effect->OnRenderImage(source, destination);
    EXPECT_EQ(destination.pixels, source.pixels);
    // The intensity has not been set, so its default of zero applies. The property is still
    // absent, which shows that this route copies the image without writing to the material.
    EXPECT_FALSE(effect->material->HasProperty("_bwBlend"));

    // Headless nothing draws the shader: the image passes as it is, with one warning.
    ASSERT_EQ(effect->material->shader, nullptr);
    WarningCapture warnings;
    effect->intensity = 1.0f;
    effect->OnRenderImage(source, destination);
    effect->OnRenderImage(source, destination);
    EXPECT_EQ(destination.pixels, source.pixels);
    // Two images but one line: the warning is not repeated for every image drawn.
    EXPECT_EQ(warnings.Lines().size(), 1u);
}

TEST(CameraDepthTextureModeTest, AppliesItsModeToTheCameraOnItsObject) {
    Scene scene{"view", false};
    SceneObject* o = scene.CreateObject("camera");
    auto* camera = o->AddBehaviour<Camera>();
    auto* mode = o->AddBehaviour<CameraDepthTextureMode>();
    // Set while the scene is stopped, so the value is in place when AwakeActive wakes the tool and
    // it is passed to the camera.
    mode->depthTextureMode = DepthTextureMode::Depth | DepthTextureMode::DepthNormals;
    scene.running = true;
    scene.AwakeActive(o);
    EXPECT_EQ(camera->depthTextureMode, mode->depthTextureMode);
    mode->depthTextureMode = DepthTextureMode::MotionVectors;
    // The camera holds its own copy of the mode, so assigning the field changes nothing there
    // until OnValidate passes it on.
    mode->OnValidate();
    EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::MotionVectors);

    // This scene stays stopped so that adding the tool does not wake it; the exception then comes
    // from the direct call inside EXPECT_THROW.
    Scene models{"models", false};
    auto* lonely = models.CreateObject("no camera")->AddBehaviour<CameraDepthTextureMode>();
    EXPECT_THROW(lonely->SetCameraDepthTextureMode(), std::logic_error);
}

TEST(SafeAreaFixerTest, FitsTheAnchorsToTheSafeAreaOnIPhoneOnly) {
    struct Case {
        const char* platformName;
        glm::vec2 anchorMin, anchorMax;
    };
    // The anchors are fractions of the screen: the lower is 102 / 2532, the upper (102 + 2328) /
    // 2532 = 2430 / 2532, and x spans the full width, 0 to 1170 / 1170. On the other platform the
    // initial 0 and 1 must survive.
    const Case cases[] = {
        {"IPhonePlayer", {0.0f, 102.0f / 2532.0f}, {1.0f, 2430.0f / 2532.0f}},
        {"Android", {0.0f, 0.0f}, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platformName);
        // The screen is set up before the fixer wakes, since it takes its measurements from these
        // shared values.
        Screen::SetSize(1170, 2532);
        Screen::safeArea = {0, 102, 1170, 2328};
        Screen::platformName = c.platformName;
        Scene scene{"ui", false};
        SceneObject* o = scene.CreateObject("panel");
        auto* rect = o->AddBehaviour<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        o->AddBehaviour<CommonTamselHC::UI::SafeAreaFixer>();
        scene.running = true;
        scene.AwakeActive(o);
        EXPECT_NEAR(rect->anchorMin.x, c.anchorMin.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMin.y, c.anchorMin.y, 1e-6f);
        EXPECT_NEAR(rect->anchorMax.x, c.anchorMax.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMax.y, c.anchorMax.y, 1e-6f);
    }
    EXPECT_NEAR(102.0f / 2532.0f, 0.0403f, 1e-4f);
    EXPECT_NEAR(2430.0f / 2532.0f, 0.9597f, 1e-4f);
    // Puts the shared size and platform name back for later tests. The checks above are EXPECT
    // rather than ASSERT, so a failed one still gets here.
    Screen::SetSize(540, 960);
    Screen::platformName = "Desktop";
}

TEST(BoneTestTest, KeepsTheBindPoseFromStartAndThePoseOfEachFrame) {
    Scene scene{"rig", true};
    SceneObject* root = scene.CreateObject("root");
    root->transform.localPosition = {0, 1, 0};
    Transform* bone = &scene.CreateObject("bone", &root->transform)->transform;
    bone->localPosition = {0, 2, 0};
    auto* probe = root->AddBehaviour<BoneTest>();
    probe->bone = bone;
    // The first update runs the probe's start, which is when the bind pose is taken, so the bone
    // has to be assigned before it.
    scene.Update();
    // This object's point (0, 0, 0) lies 2 below the bone.
    EXPECT_EQ(glm::vec3(probe->bindPose * glm::vec4(0, 0, 0, 1)), glm::vec3(0, -2, 0));
    // The bone moves 1 along x while the root stays, so the root's origin, seen from the bone,
    // goes from (0, -2, 0) to (-1, -2, 0). Only the pose may follow.
    bone->localPosition = {1, 2, 0};
    scene.Update();
    EXPECT_EQ(glm::vec3(probe->pose * glm::vec4(0, 0, 0, 1)), glm::vec3(-1, -2, 0));
    EXPECT_EQ(glm::vec3(probe->bindPose * glm::vec4(0, 0, 0, 1)), glm::vec3(0, -2, 0));
}

TEST(ContactHandlersTest, CallbacksHearOfContactsWhenTheyBeginOnly) {
    Scene scene{"contacts", true};
    // Remembers which colliders touched in the last step, so the same instance must serve the
    // whole test.
    PhysicsContacts contacts;
    SceneObject* zone = scene.CreateObject("zone");
    zone->AddBehaviour<BoxCollider>()->isTrigger = true;
    auto* trigger = zone->AddBehaviour<TriggerHandler>();
    auto* idle = zone->AddBehaviour<TriggerHandler>(); // no callback: stays quiet
    (void)idle;
    SceneObject* ball = scene.CreateObject("ball");
    ball->transform.localPosition = {5, 0, 0};
    auto* ballCollider = ball->AddBehaviour<SphereCollider>();
    SceneObject* wall = scene.CreateObject("wall");
    wall->transform.localPosition = {5, 0, 3};
    auto* wallCollider = wall->AddBehaviour<BoxCollider>();
    auto* collision = wall->AddBehaviour<CollisionHandler>();

    // The pointer is only passed through and compared, never dereferenced.
    auto* entity = reinterpret_cast<Tamsel::Entity*>(zone); // any address stands for the entity
    trigger->entity = entity;
    collision->entity = entity;
    std::vector<Collider*> entered;
    std::vector<Collision> hits;
    trigger->onTriggerEnter = [&](Tamsel::Entity* e, Collider* other) {
        EXPECT_EQ(e, entity);
        entered.push_back(other);
    };
    collision->onCollisionEnter = [&](Tamsel::Entity* e, const Collision& c) {
        EXPECT_EQ(e, entity);
        // Stores a copy, because the callback receives only a reference.
        hits.push_back(c);
    };

    contacts.Step(scene);
    EXPECT_TRUE(entered.empty());
    ball->transform.localPosition = {0.5f, 0, 0}; // into the zone
    contacts.Step(scene);
    contacts.Step(scene); // still inside: no second call
    ASSERT_EQ(entered, std::vector<Collider*>{ballCollider});
    ball->transform.localPosition = {5, 0, 0};
    // This step with the ball outside lets the contact end. Without it the ball would be inside at
    // every step and the return would not count as a new entry.
    contacts.Step(scene);
    ball->transform.localPosition = {0, 0, 0};
    contacts.Step(scene);
    EXPECT_EQ(entered.size(), 2u);

    ball->transform.localPosition = {5, 0, 2.2f}; // touching the wall
    contacts.Step(scene);
    ASSERT_EQ(hits.size(), 1u);
    // The collision names the other side, the ball, and not the wall that carries the handler.
    EXPECT_EQ(hits[0].collider, ballCollider);
    EXPECT_EQ(hits[0].gameObject, ball);
    EXPECT_EQ(entered.size(), 2u);
    wallCollider->enabled = false; // switched-off colliders meet nothing
    ball->transform.localPosition = {5, 0, 0};
    // The ball is stepped away from the wall first. Otherwise the missing second hit could just be
    // the old contact continuing, and would say nothing about the disabled collider.
    contacts.Step(scene);
    ball->transform.localPosition = {5, 0, 2.2f};
    contacts.Step(scene);
    EXPECT_EQ(hits.size(), 1u);
}
