/*
 * Polls touch 0 once a frame and turns its phase into events on gameEvent, feeding the double-tap,
 * long-touch and pinch checks from the same sample. The long-touch and pinch checks compare with
 * the previous touch frame, so the previous positions are overwritten only after both have run.
 * Timers and flags are members because a gesture spans many frames.
 */
#include "input/TouchSystem.h"

#include "game/GameEvent.h"
#include "input/MultiPlatformTouchUtils.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

using Touch = MultiPlatformTouchUtils;

void TouchSystem::SetupEvents() {
    gameEvent->onEnableTounch += [this](bool enable) { OnEnableTouch(enable); };
}

void TouchSystem::OnEnableTouch(bool _enable) {
    isEnabled = _enable;
}

void TouchSystem::OnUpdate(float deltaTime) {
    // Disabled: nothing counts, not even the double-tap window.
    if (!isEnabled) return;
    // Cleared up front because CheckPinch writes it only when it can measure; otherwise the last
    // spread would repeat.
    PinchDelta = 0.0f;

    // The window ages before the touch is read, so a second tap in the frame where the sum reaches
    // 0.3 s comes too late and opens a new window.
    if (isDoubleTapCheck) {
        doubleTapCheckSec += deltaTime;
        if (doubleTapCheckSec >= DoubleTapSecond) isDoubleTapCheck = false;
    }

    const int count = Touch::touchCount();
    // The previous positions stay as they were; the next touch starts with Began, which sets
    // deltaPos to zero instead of measuring against them.
    if (count == 0) return;

    info = Touch::GetTouchWithGUI(0);
    touchPos = Touch::GetTouchPosition(0);

    if (info == TouchInfo::Began) {
        // The begin event goes out first, so listeners see a double tap as a begin followed by
        // onDoubleTouch.
        OnOneTouchBegan(touchPos);
        CheckDoubleTap();
    }
    switch (info) {
    case TouchInfo::Moved:
        OnOneTouchMoved(touchPos);
        break;
    case TouchInfo::Stationary:
        OnOneTouchStayed(touchPos);
        break;
    case TouchInfo::Ended:
        OnOneTouchEnded(touchPos);
        break;
    case TouchInfo::Canceled:
        OnOneTouchCanceled(touchPos);
        break;
    default:
        break;
    }
    // A hidden touch reads None and gives no delta, though its position is still tracked.
    deltaPos = info == TouchInfo::Moved ? touchPos - prevTouchPos : glm::vec3(0.0f);

    CheckLongTouch(deltaTime);

    if (count == 2) {
        info2 = Touch::GetTouchWithGUI(1);
        touchPos2 = Touch::GetTouchPosition(1);
        deltaPos2 = info2 == TouchInfo::Moved ? touchPos2 - prevTouchPos2 : glm::vec3(0.0f);
        CheckPinch();
    }

    prevTouchPos = touchPos;
    prevTouchPos2 = touchPos2;
}

// The window runs from press to press: presses at 0 s and 0.2 s make a double tap, and a third at
// 0.35 s only opens a fresh window.
void TouchSystem::CheckDoubleTap() {
    // The tap that completes a double tap opens no new window.
    if (isDoubleTapCheck && doubleTapCheckSec < DoubleTapSecond) {
        isDoubleTapCheck = false;
        OnDoubleTap(touchPos);
        return;
    }
    isDoubleTapCheck = true;
    doubleTapCheckSec = 0.0f;
}

void TouchSystem::CheckLongTouch(float deltaTime) {
    if (info == TouchInfo::Began) {
        // Began arms the candidate but adds no time: at 0.1 s a frame, the eighth Stationary frame
        // brings the sum to 0.8 s, past 0.78, and raises the event.
        isLongTouchCheck = true;
        longTouchCheckSec = 0.0f;
        return;
    }
    if (!isLongTouchCheck) return;

    const float moved = glm::length(deltaPos);
    // Movement is judged frame by frame, not summed, so a slow slide of 2 pixels a frame can still
    // become a long touch.
    if (info == TouchInfo::Ended || info == TouchInfo::Canceled || moved > LongTouchPermitDelta) {
        isLongTouchCheck = false;
        return;
    }
    // A move of exactly the permitted delta (or a hidden touch) keeps the candidate but adds no time.
    if (info == TouchInfo::Stationary || (info == TouchInfo::Moved && moved < LongTouchPermitDelta))
        longTouchCheckSec += deltaTime;

    if (longTouchCheckSec > LongTouchSecond) {
        // Disarmed here, so one press raises the event at most once.
        isLongTouchCheck = false;
        OnLongTouchBegin(touchPos);
    }
}

void TouchSystem::CheckPinch() {
    // A finger's first frame is Began, so a stale prevTouchPos2 is never measured against.
    auto measurable = [](TouchInfo i) { return i != TouchInfo::None && i != TouchInfo::Began; };
    if (!measurable(info) || !measurable(info2)) return;
    betweenMag = glm::distance(touchPos, touchPos2);
    prevBetweenMag = glm::distance(prevTouchPos, prevTouchPos2);
    // Fingers 100 pixels apart in the previous frame and 130 now give 30; moving both alike gives
    // 0.
    PinchDelta = betweenMag - prevBetweenMag;
}

// Not virtual, unlike the handlers below, so a derived system cannot replace the begin event.
void TouchSystem::OnOneTouchBegan(glm::vec3 position) {
    gameEvent->onOneTouchBegin.Invoke(position);
}

void TouchSystem::OnOneTouchMoved(glm::vec3 position) {
    gameEvent->onOneTouchMove.Invoke(position);
}

void TouchSystem::OnOneTouchStayed(glm::vec3 position) {
    gameEvent->onOneTouchStayed.Invoke(position);
}

void TouchSystem::OnOneTouchEnded(glm::vec3 position) {
    gameEvent->onOneTouchEnded.Invoke(position);
}

void TouchSystem::OnOneTouchCanceled(glm::vec3 position) {
    gameEvent->onOneTouchCanceled.Invoke(position);
}

void TouchSystem::OnDoubleTap(glm::vec3 position) {
    gameEvent->onDoubleTouch.Invoke(position);
}

void TouchSystem::OnLongTouchBegin(glm::vec3 position) {
    gameEvent->onLongTouchBegin.Invoke(position);
}

bool TouchSystem::isHit(glm::vec3 touchPos, platform::RaycastHit& hit, float dist) const {
    // Emptied first, so an earlier result in the caller's variable is not taken for this one.
    hit = {};
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return false;
    return platform::Physics::Raycast(camera->ScreenPointToRay(touchPos), hit, dist,
                                      platform::LayerMask::DefaultRaycastLayers);
}

std::pair<bool, platform::SceneObject*> TouchSystem::getHitInfo(glm::vec3 touchPos) const {
    platform::RaycastHit hit;
    // A hit without a collider counts as a miss, since the scene object is reached through it.
    if (!isHit(touchPos, hit) || !hit.collider) return {false, nullptr};
    return {true, hit.collider->gameObject};
}
