#include "TouchFixture.h"

#include "game/Area.h"
#include "game/Level.h"
#include "input/CameraMovementSystem.h"
#include "platform/math/Math.h"
#include "services/TweenSystem.h"

#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float dt = 0.25f; // four flight steps to the second

// A camera and two areas: "home" at x -1 facing +z, "far" at x -4 turned 90 degrees. Systems:
// touch, tweens and the camera, in the game's order; swipes come in on the device (finger) path,
// below the screen's button.
class CameraFixture : public TouchFixture {
protected:
    ResourcesData resources;
    platform::SceneObject* camera = nullptr;
    Area* home = nullptr;
    Area* far = nullptr;
    CameraMovementSystem* cameraSystem = nullptr;
    std::vector<Area*> finished;

    void AddSystems(support::Systems& systems) override {
        systems.push_back(std::make_unique<TweenSystem>());
        systems.push_back(std::make_unique<CameraMovementSystem>());
    }

    void SetUp() override {
        TouchFixture::SetUp();
        resources.easeOut = platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        stat.resourceData = &resources;
        camera = scene.CreateObject("Main Camera");
        stat.mainCameraTransform = &camera->transform;
        home = MakeArea("home", {-1.0f, 5.0f, -10.0f}, 0.0f);
        far = MakeArea("far", {-4.0f, 6.0f, -8.0f}, 90.0f);
        stat.currentArea = home;
        Start();
    }
    void TearDown() override { TouchFixture::TearDown(); }

    Area* MakeArea(const std::string& name, glm::vec3 position, float yaw) {
        Area* area = scene.CreateObject(name)->AddBehaviour<Area>();
        platform::SceneObject* pose = scene.CreateObject(name + " camera", area->transform);
        pose->transform.SetPosition(position);
        pose->transform.SetEulerAngles({20.0f, yaw, 0.0f});
        area->cameraTransform = &pose->transform;
        return area;
    }

    // A fresh device-path master system, loaded.
    void Start() {
        Restart(false);
        cameraSystem = static_cast<CameraMovementSystem*>(master->systems[2].get());
        finished.clear();
        master->gameEvent->onFinishedAreaMovement += [this](Area* area) { finished.push_back(area); };
        master->OnLoaded();
    }

    glm::vec3 CameraPosition() const { return camera->transform.GetPosition(); }

    // A finger put down at x, moved through the xs one frame each, lifted where it last was.
    void Swipe(float x, std::vector<float> xs) {
        constexpr float y = 200.0f;
        Frame({Down({x, y})});
        for (float next : xs)
            Frame({Move({next, y})});
        Frame({Up({xs.empty() ? x : xs.back(), y})});
    }
};

void ExpectPose(const platform::Transform& actual, const platform::Transform& expected) {
    EXPECT_EQ(actual.GetPosition(), expected.GetPosition());
    EXPECT_EQ(actual.GetRotation(), expected.GetRotation());
}

TEST_F(CameraFixture, LoadingPutsTheCameraOnTheCurrentAreasPose) {
    ExpectPose(camera->transform, *home->cameraTransform);
}

TEST_F(CameraFixture, OnlyQuickSwipesPanAgainstTheFingerWithinTheLimits) {
    struct Case {
        const char* name;
        float startX;          // the camera's x before the swipe
        float downX;           // where the finger goes down
        std::vector<float> xs; // where it is in the following frames
        float expectedX;
    };
    const std::vector<Case> cases = {
        {"29 pixels a frame never pans, nor adds up", -1.0f, 10.0f, {39, 68, 97, 126, 155}, -1.0f},
        {"one 30-pixel jump pans 0.15 left", -1.0f, 10.0f, {40}, -1.0f - 30.0f * 0.005f},
        {"a 30-pixel jump back pans right", -1.0f, 40.0f, {10}, -1.0f + 30.0f * 0.005f},
        {"slow, quick, slow: only the quick move counts", -1.0f, 10.0f, {20, 120, 130}, -1.5f},
        {"stops at the right edge", -0.1f, 500.0f, {10}, 0.0f},
        {"stops at the left edge", -5.9f, 10.0f, {500}, -6.0f},
        {"a pose right of the range is pulled in at the first pan", 3.0f, 10.0f, {40}, 0.0f},
        {"a pose left of the range is pulled in at the first pan", -10.0f, 40.0f, {10}, -6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->transform.SetPosition({c.startX, 5.0f, -10.0f});
        Swipe(c.downX, c.xs);
        EXPECT_FLOAT_EQ(CameraPosition().x, c.expectedX);
        EXPECT_EQ(CameraPosition().y, 5.0f);
        EXPECT_EQ(CameraPosition().z, -10.0f);
    }
}

TEST_F(CameraFixture, AHeldWorkerFreezesThePanAndItsReferencePoint) {
    Frame({Down({10, 200})});
    stat.isTouchingCharacter = true;
    Frame({Move({200, 200})});
    EXPECT_EQ(CameraPosition().x, -1.0f);
    // Let go of the worker: the next move is measured from the last point seen before it.
    stat.isTouchingCharacter = false;
    Frame({Move({210, 200})});
    EXPECT_FLOAT_EQ(CameraPosition().x, -1.0f - 200.0f * 0.005f);
}

TEST_F(CameraFixture, AFlightEasesOntoTheTargetPoseAndFinishesOnce) {
    const glm::vec3 start = CameraPosition();
    const glm::quat startRotation = camera->transform.GetRotation();
    cameraSystem->OnStartAreaMovement(far);
    const glm::vec3 target = far->cameraTransform->GetPosition();

    Frame({}, dt); // the first step sets the start pose
    EXPECT_EQ(CameraPosition(), start);
    Frame({}, dt);
    EXPECT_TRUE(platform::Approximately(CameraPosition().x, start.x + (target.x - start.x) * 0.25f));
    const glm::quat quarter = platform::Nlerp(startRotation, far->cameraTransform->GetRotation(), 0.25f);
    EXPECT_NEAR(glm::dot(camera->transform.GetRotation(), quarter), 1.0f, 1e-5f);
    Frame({}, dt);
    Frame({}, dt);
    EXPECT_TRUE(finished.empty());

    Frame({}, dt);
    ExpectPose(camera->transform, *far->cameraTransform);
    EXPECT_EQ(finished, std::vector<Area*>{far});
    Frame({}, dt);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(CameraFixture, AFlightFollowsATargetThatMovesAndOutrunsASwipe) {
    cameraSystem->OnStartAreaMovement(far);
    Frame({}, dt);
    Frame({Down({10, 200})}, dt);
    Frame({Move({300, 200})}, dt); // pans, but the flight sets the pose again
    far->cameraTransform->SetPosition({-3.0f, 7.0f, -9.0f});
    for (int i = 0; i < 3; ++i)
        Frame({}, dt);
    ExpectPose(camera->transform, *far->cameraTransform);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(CameraFixture, RaisingTheAreaMoveEventFliesThere) {
    master->gameEvent->onStartAreaMovement.Invoke(far);
    for (int i = 0; i < 8; ++i)
        Frame({}, dt);
    ExpectPose(camera->transform, *far->cameraTransform);
    EXPECT_EQ(finished, std::vector<Area*>{far});
}

// In another area the pan keeps the first area's range, moved by how far the area's camera lies
// from the first one's: far sits 3 units left of home, so it pans within [-9, -3].
TEST_F(CameraFixture, AnotherAreaPansWithinTheFirstAreasRangeMovedAlong) {
    Level* level = scene.CreateObject("level")->AddBehaviour<Level>();
    level->initArea = home;
    stat.currentLevel = level;
    stat.currentArea = far;
    struct Case {
        const char* name;
        float downX;
        std::vector<float> xs;
        float expectedX;
    };
    const std::vector<Case> cases = {
        {"a swipe pans as at home", 10.0f, {40}, -4.0f - 30.0f * 0.005f},
        {"stops at the moved left edge", 10.0f, {2000}, -9.0f},
        {"stops at the moved right edge", 2000.0f, {10}, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->transform.SetPosition(far->cameraTransform->GetPosition());
        Swipe(c.downX, c.xs);
        EXPECT_FLOAT_EQ(CameraPosition().x, c.expectedX);
    }
}

} // namespace
