#pragma once

#include "input/TouchInfo.h"

#include <glm/glm.hpp>

// All raw touch input of the game. Hides touches that begin over the user interface; on desktop
// (platform::Input::mouseStandsInForTouch) the primary mouse button stands in for touch 0.
class MultiPlatformTouchUtils {
public:
    MultiPlatformTouchUtils() = delete;

    // The last position read from a real touch (z stays 0).
    static inline glm::vec3 TouchPosition{0.0f};
    // The last mouse position read on desktop.
    static inline glm::vec3 PreviousPosition{0.0f};
    // Whether the touch that began most recently began over the user interface; one flag for all
    // touch indices.
    static inline bool isObjCovering = false;

    // Desktop: 1 while the primary button is held, or went down or up this frame.
    static int touchCount();

    // The phase without the user-interface check (desktop ignores the index).
    static TouchInfo GetTouch(int i);
    // The phase, or None for every frame of a touch that began over the user interface.
    static TouchInfo GetTouchWithGUI(int i);

    // Asks the user interface whether the pointer (-1 the mouse) is over it. A missing event
    // system or a failing query is logged and counts as not covered, so the touch goes through.
    static void checkObjCovering(int fingerId);

    // Screen pixels, z 0; zero when there is no such touch. Read even for hidden touches.
    static glm::vec3 GetTouchPosition(int i);

    // Back to the start values (tests).
    static void Reset();
};
