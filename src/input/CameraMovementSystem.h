#pragma once

#include "platform/routines/Routine.h"
#include "runtime/AGameSystem.h"

#include <glm/glm.hpp>

class Area;

// Puts the main camera on the current area's pose at load and pans it sideways with quick
// one-finger swipes, within world x limits fixed for the level's first area and carried along, as
// one range, to each other area. Flies the camera to another area when a move starts.
class CameraMovementSystem : public Tamsel::AGameSystem {
public:
    static constexpr float cutOffDistance = 30.0f; // pixels between two touch events that move the camera
    static constexpr float minCameraX = -6.0f;
    static constexpr float maxCameraX = 0.0f;

    glm::vec3 prevTouchPos{0.0f};         // of the previous touch event, pixels
    float screenToWorldDistance = 0.005f; // world units per pixel of swipe

    void SetupEvents() override;
    void OnLoaded() override;

    void OnOneTouchBegin(glm::vec3 touchPos);
    // The swipe pan: the camera moves against the finger, only for quick moves.
    void OnOneTouchMove(glm::vec3 touchPos);

    // Starts the flight to the area (one second), on onStartAreaMovement.
    void OnStartAreaMovement(Area* area);
    // Eases the camera onto the area's pose, lands on it exactly and raises onFinishedAreaMovement.
    platform::Routine CameraMovementIE(Area* targetArea, float period);

private:
    // How far the current area's camera x lies from the first area's: 0 in the first area.
    float PanOffset() const;
};
