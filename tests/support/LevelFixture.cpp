/*
 * Drives a test level through process-wide state: type registration, touch input and screen size.
 * UseInput saves the screen size and resets input, Frame then feeds events to the master system,
 * and TearDown restores what UseInput changed.
 */
#include "support/LevelFixture.h"

#include "input/MultiPlatformTouchUtils.h"
#include "platform/EngineTypes.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "shell/GameTypes.h"

namespace support {

void RegisterTypes() {
    // The static's initialiser runs on the first call only, so later fixtures reuse the same
    // registration.
    static const bool done = [] {
        InitGameTypeNumbers();
        platform::RegisterEngineTypes();
        RegisterGameTypes();
        return true;
    }();
    (void)done;
}

void LevelFixture::TearDown() {
    master.reset();
    if (usesInput) {
        platform::Input::Reset();
        MultiPlatformTouchUtils::Reset();
        platform::Screen::SetSize(savedWidth, savedHeight);
        usesInput = false;
    }
}

platform::Camera* LevelFixture::AddMainCamera(glm::vec3 position, glm::quat rotation, float maxCastDistance) {
    platform::SceneObject* camera = scene.CreateObject("Camera");
    camera->transform.localPosition = position;
    camera->transform.localRotation = rotation;
    // A second call redirects stat to the new camera; the earlier object stays in the scene.
    stat.mainCamera = camera->AddBehaviour<platform::Camera>();
    stat.maxCastDistance = maxCastDistance;
    return stat.mainCamera;
}

void LevelFixture::UseInput(int width, int height) {
    // Only the first call saves: after UseInput(800, 600) then UseInput(400, 300), teardown still
    // restores the size from before both.
    if (!usesInput) {
        savedWidth = platform::Screen::width;
        savedHeight = platform::Screen::height;
    }
    usesInput = true;
    platform::Input::Reset();
    MultiPlatformTouchUtils::Reset();
    platform::Screen::SetSize(width, height);
    scene.CreateObject("EventSystem")->AddBehaviour<platform::EventSystem>();
}

void LevelFixture::Frame(std::vector<platform::InputEvent> events) {
    // Queued before BeginFrame, so this same update can see them.
    for (auto& e : events)
        platform::Input::Queue(e);
    platform::Input::BeginFrame();
    master->OnUpdate(frameTime);
}

} // namespace support
