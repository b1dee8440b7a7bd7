#include "input/CameraMovementSystem.h"

#include "platform/math/Math.h"
#include "platform/scene/Transform.h"
#include "game/Area.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "services/TweenSystem.h"
#include "game/ResourcesData.h"

#include <algorithm>
#include <cmath>

namespace {

// The easeOut factor of a flight at a share of its period, clamped to [0, 1].
float FlightFactor(const ResourcesData* resources, float share) {
    return platform::Clamp01(resources ? resources->easeOut.Evaluate(share) : share);
}

} // namespace

void CameraMovementSystem::SetupEvents() {
    gameEvent->onOneTouchBegin += [this](glm::vec3 p) { OnOneTouchBegin(p); };
    gameEvent->onOneTouchMove += [this](glm::vec3 p) { OnOneTouchMove(p); };
}

void CameraMovementSystem::OnLoaded() {
    platform::Transform* camera = gameStat->mainCameraTransform;
    const Area* area = gameStat->currentArea;
    if (!camera || !area || !area->cameraTransform) return;
    camera->SetPositionAndRotation(area->cameraTransform->GetPosition(),
                                   area->cameraTransform->GetRotation());
}

void CameraMovementSystem::OnOneTouchBegin(glm::vec3 touchPos) {
    prevTouchPos = touchPos;
}

void CameraMovementSystem::OnOneTouchMove(glm::vec3 touchPos) {
    if (gameStat->isTouchingCharacter) return; // the finger drags a worker, not the view
    const float distance = touchPos.x - prevTouchPos.x;
    prevTouchPos = touchPos;
    // Slow drags do not pan, and are not summed up into a pan later.
    if (std::abs(distance) < cutOffDistance) return;
    platform::Transform* camera = gameStat->mainCameraTransform;
    if (!camera) return;
    glm::vec3 position = camera->GetPosition();
    position.x = std::clamp(position.x - distance * screenToWorldDistance, minCameraX, maxCameraX);
    camera->SetPosition(position);
}

void CameraMovementSystem::OnStartAreaMovement(Area* area) {
    platform::Routine routine = CameraMovementIE(area, 1.0f);
    gameEvent->onTweenActivate.Invoke(routine);
}

platform::Routine CameraMovementSystem::CameraMovementIE(Area* targetArea, float period) {
    platform::Transform* camera = gameStat->mainCameraTransform;
    const platform::Transform* target = targetArea ? targetArea->cameraTransform : nullptr;
    if (camera && target) {
        const glm::vec3 startPosition = camera->GetPosition();
        const glm::quat startRotation = camera->GetRotation();
        float time = 0.0f;
        while (time < period) {
            const float k = FlightFactor(gameStat->resourceData, time / period);
            // The target is read at every step: the pose may move during the flight.
            camera->SetPositionAndRotation(startPosition + (target->GetPosition() - startPosition) * k,
                                           platform::Nlerp(startRotation, target->GetRotation(), k));
            time += TweenSystem::currentFrame();
            co_await platform::NextFrame{};
        }
        camera->SetPositionAndRotation(target->GetPosition(), target->GetRotation());
    }
    // Raised even without a pose to fly to, so the move between areas still finishes.
    gameEvent->onFinishedAreaMovement.Invoke(targetArea);
}
