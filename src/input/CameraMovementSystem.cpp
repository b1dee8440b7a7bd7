/*
 * Moves the main camera in answer to game events: touch begin and touch move pan it along world x,
 * and the start of an area move flies it to another pose. A touch begin has to come before the
 * moves of that touch, because a move is measured from the position stored in prevTouchPos. The
 * flight is a coroutine handed out through onTweenActivate, and it reports its end through
 * onFinishedAreaMovement.
 */
#include "input/CameraMovementSystem.h"

#include "game/Area.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/math/Math.h"
#include "platform/scene/Transform.h"
#include "services/TweenSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// The easeOut factor of a flight at a share of its period, clamped to [0, 1].
float FlightFactor(const ResourcesData* resources, float share) {
    // Without resources the share itself is the factor, so the flight runs at constant speed.
    return platform::Clamp01(resources ? resources->easeOut.Evaluate(share) : share);
}

} // namespace

void CameraMovementSystem::SetupEvents() {
    gameEvent->onOneTouchBegin += [this](glm::vec3 p) { OnOneTouchBegin(p); };
    gameEvent->onOneTouchMove += [this](glm::vec3 p) { OnOneTouchMove(p); };
    gameEvent->onStartAreaMovement += [this](Area* area) { OnStartAreaMovement(area); };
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
    // Stored before the cut-off test, so a move is measured from the event just before it: moves
    // of 20, 20 and 40 pixels pan by the last 40 only.
    prevTouchPos = touchPos;
    // Slow drags do not pan, and are not summed up into a pan later.
    if (std::abs(distance) < cutOffDistance) return;
    platform::Transform* camera = gameStat->mainCameraTransform;
    if (!camera) return;
    glm::vec3 position = camera->GetPosition();
    const float offset = PanOffset();
    // At the default scale a swipe of +100 pixels asks for -0.5 units. With an offset of 10 the
    // limits are 4 and 10, so a camera at 4.2 asks for 3.7 and stops at 4.
    position.x =
        std::clamp(position.x - distance * screenToWorldDistance, minCameraX + offset, maxCameraX + offset);
    camera->SetPosition(position);
}

// Measured between the area poses, not from the camera's present x, so panning does not shift its
// own limits. A missing level, area or pose gives 0, which keeps the first area's limits.
float CameraMovementSystem::PanOffset() const {
    const Area* first = gameStat->currentLevel ? gameStat->currentLevel->initArea : nullptr;
    const Area* current = gameStat->currentArea;
    if (!first || !current || first == current || !first->cameraTransform || !current->cameraTransform)
        return 0.0f;
    return current->cameraTransform->GetPosition().x - first->cameraTransform->GetPosition().x;
}

void CameraMovementSystem::OnStartAreaMovement(Area* area) {
    platform::Routine routine = CameraMovementIE(area, 1.0f);
    gameEvent->onTweenActivate.Invoke(routine);
}

platform::Routine CameraMovementSystem::CameraMovementIE(Area* targetArea, float period) {
    platform::Transform* camera = gameStat->mainCameraTransform;
    const platform::Transform* target = targetArea ? targetArea->cameraTransform : nullptr;
    if (camera && target) {
        // Each step blends from this fixed start, not from the last step, so a pan made during the
        // flight is overwritten by the next one.
        const glm::vec3 startPosition = camera->GetPosition();
        const glm::quat startRotation = camera->GetRotation();
        float time = 0.0f;
        // A period of zero skips the loop, so the division below is never by zero and the camera
        // jumps straight to the pose.
        while (time < period) {
            const float k = FlightFactor(gameStat->resourceData, time / period);
            // The target is read at every step: the pose may move during the flight.
            camera->SetPositionAndRotation(startPosition + (target->GetPosition() - startPosition) * k,
                                           platform::Nlerp(startRotation, target->GetRotation(), k));
            time += TweenSystem::currentFrame();
            co_await platform::NextFrame{};
        }
        // The loop ends without drawing a share of 1, and the curve need not end at 1, so the
        // final pose is set outright.
        camera->SetPositionAndRotation(target->GetPosition(), target->GetRotation());
    }
    // Raised even without a pose to fly to, so the move between areas still finishes.
    gameEvent->onFinishedAreaMovement.Invoke(targetArea);
}
