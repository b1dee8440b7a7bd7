/*
 * Checks a camera's mappings between world, screen and viewport space, its rays and matrices, and
 * the lookup of the main camera. The fixture puts one camera at a tilted pose over a 540 by 960
 * screen, and its tests map points there and back or compare two routes to the same value. For
 * degenerate lenses they ask only for finite, upright results. The last test uses no fixture and
 * runs an engine with its own scene, since the lookup goes through the running scene.
 */
#include "platform/render/Camera.h"
#include "platform/Engine.h"
#include "platform/math/Math.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps) {
    // Each component is compared by itself, and a NaN fails the comparison, so a broken mapping
    // can't pass.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Takes the part of v along the ray away and measures the rest, so direction must have length 1.
// With direction (1, 0, 0) and v = (3, 4, 0) the rest is (0, 4, 0), a distance of 4. A point
// behind the origin counts as near too.
float DistanceToRay(const Ray& ray, glm::vec3 p) {
    const glm::vec3 v = p - ray.origin;
    return glm::length(v - ray.direction * glm::dot(v, ray.direction));
}

class CameraView : public ::testing::Test {
protected:
    Scene scene{"camera", true};
    Camera* camera = nullptr;
    // Screen's size is static and outlives a test, so it is read before SetUp changes it and put
    // back in TearDown.
    int savedWidth = Screen::width, savedHeight = Screen::height;

    void SetUp() override {
        Screen::SetSize(540, 960);
        SceneObject* o = scene.CreateObject("Main Camera");
        o->transform.localPosition = {1, 8, -6};
        o->transform.localRotation = Euler(50, 20, 0);
        camera = o->AddBehaviour<Camera>();
    }
    void TearDown() override { Screen::SetSize(savedWidth, savedHeight); }
};

// All lie ahead of the camera and between its clip planes, as the ray and matrix tests require.
const glm::vec3 worldPoints[] = {{0, 0, 0}, {3, -1, 4}, {-7, 2, 12}, {1, 8, 30}, {10, 0, 0.5f}};

TEST_F(CameraView, WorldToScreenAndBackIsExact) {
    const glm::vec3 position = camera->transform->GetPosition(), forward = camera->transform->Forward();
    for (glm::vec3 p : worldPoints) {
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        // Screen z is the depth along forward, not the straight distance to the point.
        EXPECT_NEAR(screen.z, glm::dot(p - position, forward), 1e-4f);
        // The allowance grows with distance, as float rounding does: 10 units away it is 0.0011.
        EXPECT_TRUE(Near(camera->ScreenToWorldPoint(screen), p, 1e-4f * (1.0f + glm::length(p - position))));
        EXPECT_TRUE(Near(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(p)), p,
                         1e-4f * (1.0f + screen.z)));
    }
    // Screen and viewport differ by the pixel size only.
    const glm::vec3 v = camera->WorldToViewportPoint(worldPoints[1]);
    EXPECT_TRUE(Near(camera->WorldToScreenPoint(worldPoints[1]), {v.x * 540, v.y * 960, v.z}, 1e-3f));
}

TEST_F(CameraView, RayThroughTheScreenPointOfAWorldPointPassesThroughIt) {
    const glm::vec3 position = camera->transform->GetPosition(), forward = camera->transform->Forward();
    for (glm::vec3 p : worldPoints) {
        const Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(p));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(ray.origin - position, forward), camera->nearClipPlane,
                    1e-5f); // on the near plane
        EXPECT_LT(DistanceToRay(ray, p), 1e-4f * (1.0f + glm::length(p - position)));
        // DistanceToRay can't tell ahead from behind, so the sign is checked here.
        EXPECT_GT(glm::dot(p - ray.origin, ray.direction), 0.0f);
    }
}

TEST_F(CameraView, ScreenCentreLooksForwardAndYGrowsUpwards) {
    const glm::vec3 position = camera->transform->GetPosition();
    const glm::vec3 forward = camera->transform->Forward(), up = camera->transform->Up(),
                    right = camera->transform->Right();
    const Ray centre = camera->ScreenPointToRay({270, 480, 0});
    EXPECT_TRUE(Near(centre.direction, forward, 1e-6f));
    // 0.3 is the near plane distance a new camera starts with; the ray begins there and not at the
    // camera.
    EXPECT_TRUE(Near(centre.origin, position + forward * 0.3f, 1e-5f));

    const glm::vec3 ahead = position + forward * 10.0f;
    EXPECT_TRUE(Near(camera->WorldToScreenPoint(ahead), {270, 480, 10}, 1e-3f));
    const glm::vec3 above = camera->WorldToScreenPoint(ahead + up);
    EXPECT_GT(above.y, 480.0f);
    EXPECT_NEAR(above.x, 270.0f, 1e-3f);
    EXPECT_GT(camera->WorldToScreenPoint(ahead + right).x, 270.0f);

    // The vertical field of view reaches exactly the top edge.
    const float halfAngle = glm::radians(camera->fieldOfView * 0.5f);
    // Depth is 5 cos and height 5 sin of the half angle, so their ratio is its tangent whatever
    // the distance. At 60 degrees that is 4.33 and 2.5, a ratio of 0.577.
    const glm::vec3 topEdge = position + (forward * std::cos(halfAngle) + up * std::sin(halfAngle)) * 5.0f;
    EXPECT_NEAR(camera->WorldToViewportPoint(topEdge).y, 1.0f, 1e-5f);
}

TEST_F(CameraView, GlMatricesAgreeWithTheDirectMapping) {
    const glm::mat4 clipFromWorld = camera->ProjectionMatrix() * camera->ViewMatrix();
    for (glm::vec3 p : worldPoints) {
        const glm::vec4 eye = camera->ViewMatrix() * glm::vec4(p, 1.0f);
        const glm::vec4 clip = clipFromWorld * glm::vec4(p, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        const glm::vec3 viewport = camera->WorldToViewportPoint(p);
        EXPECT_NEAR(-eye.z, viewport.z, 1e-4f); // GL eyes look down -z
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-5f);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-5f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST_F(CameraView, PointInTheCameraPlaneGivesTheCentreNotInfinity) {
    // Three units to the side at depth 0, where a plain perspective divide would divide by zero.
    const glm::vec3 beside = camera->transform->GetPosition() + camera->transform->Right() * 3.0f;
    const glm::vec3 screen = camera->WorldToScreenPoint(beside);
    EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y));
    EXPECT_NEAR(screen.z, 0.0f, 1e-5f);
}

TEST_F(CameraView, DegenerateLensesKeepTheScreenUprightAndFinite) {
    // A point up and to the right of the view axis stays up and right of the centre, whatever the
    // field of view content gives; the matrices stay finite too.
    const glm::vec3 position = camera->transform->GetPosition();
    const glm::vec3 p = position + camera->transform->Forward() * 10.0f + camera->transform->Right() +
                        camera->transform->Up();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Lens {
        float fov, nearPlane, farPlane;
    };
    // A field of view of 0 has a zero tangent to divide by, 180 an unbounded one, and 200 or -30 a
    // negative one that would turn the picture over. Equal near and far planes leave a zero depth
    // range in the projection matrix; the rest are zero, negative or NaN planes.
    for (Lens lens :
         {Lens{0, 0.3f, 1000}, Lens{180, 0.3f, 1000}, Lens{200, 0.3f, 1000}, Lens{-30, 0.3f, 1000},
          Lens{nan, 0.3f, 1000}, Lens{60, 5, 5}, Lens{60, 0, 10}, Lens{60, -1, -2}, Lens{60, nan, nan}}) {
        camera->fieldOfView = lens.fov;
        camera->nearClipPlane = lens.nearPlane;
        camera->farClipPlane = lens.farPlane;
        const auto at = ::testing::Message()
                        << "fov " << lens.fov << " near " << lens.nearPlane << " far " << lens.farPlane;
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        ASSERT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y)) << at;
        // Equality passes, because a very wide lens may squeeze the point onto the centre.
        EXPECT_GE(screen.x, 270.0f) << at;
        EXPECT_GE(screen.y, 480.0f) << at;
        const Ray ray = camera->ScreenPointToRay({540, 960, 0});
        EXPECT_TRUE(std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z)) << at;
        EXPECT_GT(glm::dot(ray.direction, camera->transform->Right()), 0.0f) << at;
        EXPECT_GT(glm::dot(ray.direction, camera->transform->Up()), 0.0f) << at;
        const glm::mat4 m = camera->ProjectionMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                ASSERT_TRUE(std::isfinite(m[c][r])) << at << " [" << c << "][" << r << "]";
    }
}

TEST(CameraMain, FirstEnabledMainCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr); // no running scene
    Engine engine;
    Scene& scene = engine.SetScene(std::make_unique<Scene>("main"));
    EXPECT_EQ(Camera::main(), nullptr);

    SceneObject* ui = scene.CreateObject("ui");
    auto* uiCamera = ui->AddBehaviour<Camera>();
    // Created first, so it would win the lookup if isMain didn't rule it out.
    uiCamera->isMain = false;
    SceneObject* a = scene.CreateObject("a");
    auto* first = a->AddBehaviour<Camera>();
    auto* second = scene.CreateObject("b")->AddBehaviour<Camera>();

    EXPECT_EQ(Camera::main(), first);
    first->enabled = false;
    EXPECT_EQ(Camera::main(), second);
    first->enabled = true;
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    second->isMain = false;
    EXPECT_EQ(Camera::main(), nullptr);
    // Back on, the first camera wins again: the order in the scene decides, not which was switched
    // on last.
    a->SetActive(true);
    EXPECT_EQ(Camera::main(), first);
}

} // namespace
