#pragma once

#include "input/TouchInfo.h"
#include "platform/physics/RaycastHit.h"
#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <glm/glm.hpp>
#include <limits>
#include <utility>

namespace platform {
class SceneObject;
}

// Turns the raw touches into the game's touch events. First in the update order, so every touch
// event of a frame is handled before any other system updates. Positions are screen pixels, z 0.
class TouchSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    TouchInfo info{};  // touch 0 this frame
    TouchInfo info2{}; // touch 1, refreshed only with exactly two touches
    glm::vec3 touchPos{0.0f};
    glm::vec3 touchPos2{0.0f};
    glm::vec3 prevTouchPos{0.0f};  // of the previous frame that had a touch
    glm::vec3 prevTouchPos2{0.0f}; // as it stood at the end of that frame
    glm::vec3 deltaPos{0.0f};      // zero unless info is Moved
    glm::vec3 deltaPos2{0.0f};
    float betweenMag = 0.0f;
    float prevBetweenMag = 0.0f;
    float PinchDelta = 0.0f; // positive when the fingers spread; 0 in frames without a measure
    bool isDoubleTapCheck = false;
    float doubleTapCheckSec = 0.0f;
    static constexpr float DoubleTapSecond = 0.3f;
    bool isLongTouchCheck = false;
    float longTouchCheckSec = 0.0f;
    static constexpr float LongTouchSecond = 0.78f;
    static constexpr float LongTouchPermitDelta = 3.0f; // pixels per frame still counted as still
    bool isEnabled = true;

    void SetupEvents() override;
    void OnEnableTouch(bool _enable);
    void OnUpdate(float deltaTime) override;

protected:
    void OnOneTouchBegan(glm::vec3 position);
    virtual void OnOneTouchMoved(glm::vec3 position);
    virtual void OnOneTouchStayed(glm::vec3 position);
    virtual void OnOneTouchEnded(glm::vec3 position);
    virtual void OnOneTouchCanceled(glm::vec3 position);
    virtual void OnDoubleTap(glm::vec3 position);
    virtual void OnLongTouchBegin(glm::vec3 position);

    // For derived touch systems: a ray from the main camera through the screen point against the
    // default layers. False (and `hit` empty) without a main camera.
    bool isHit(glm::vec3 touchPos, platform::RaycastHit& hit,
               float dist = std::numeric_limits<float>::infinity()) const;
    // (hit, the hit collider's scene object), or (false, none).
    std::pair<bool, platform::SceneObject*> getHitInfo(glm::vec3 touchPos) const;

private:
    void CheckDoubleTap();
    void CheckLongTouch(float deltaTime);
    void CheckPinch();
};
