#pragma once

#include "platform/input/InputEvent.h"
#include "platform/input/Touch.h"

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The frame's input state. Backends and replays hand raw events to Queue; BeginFrame, run first
// in every frame, turns everything queued so far into this frame's touches, mouse and keys.
//
// Rules:
// - A pointer or key changes state at most once per frame, so no tap is ever lost: a finger
//   (or the mouse button, or a key) that goes down and up within one frame shows Began (down)
//   this frame and Ended (up) the next. The events that would make a second change wait in the
//   queue, in order, with the later events of the same pointer or key.
// - A touch is Moved when its position differs from the previous frame's, else Stationary.
//   deltaPosition is zero for Began and Stationary. Ended and Canceled touches stay listed for
//   their one frame and are dropped at the next BeginFrame.
// - Touches are listed oldest first. Finger ids are small: a finger takes the lowest id no other
//   held finger has (as phones number pointers), whatever id the backend passed.
// - The mouse's primary button is pointer -1. A down while held or an up while released only
//   moves the pointer; so does a finger down for a finger already held. Moves and ups of fingers
//   that are not down are ignored.
class Input {
public:
    // On desktop the game's own path reads the mouse as touch 0 (replays follow it too).
    static inline bool mouseStandsInForTouch = true;

    // Written by BeginFrame.
    static inline int touchCount = 0;
    static inline glm::vec3 mousePosition{0.0f}; // pixels, z 0

    // Throws std::out_of_range for an index outside [0, touchCount).
    static const Touch& GetTouch(int index);
    // The touch with that finger id in this frame, or none.
    static const Touch* FindTouch(int fingerId);

    // Only the primary button (0) is tracked; other buttons read false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);

    // Key names as SDL names them, compared without case ("space", "escape", "r").
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    static void Queue(InputEvent event);
    static void BeginFrame();
    // The events queued for this frame (finger ids already made small, key names lower case),
    // in queue order, as a recorder writes them.
    static const std::vector<InputEvent>& FrameEvents();

    // Forgets all state and queued events; mouseStandsInForTouch back to true (tests).
    static void Reset();
};

} // namespace platform
