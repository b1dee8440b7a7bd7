/*
 * Translates mouse, touch and key events into queued platform input, with positions in drawable
 * pixels counted from the bottom left. Handle is the entry point: it filters the event, has
 * PixelMapping convert the position and, for fingers, finds a small id before queueing. The list
 * of held fingers links a touch's down, moves and up, so the down has to come first, and the up
 * frees the id.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/input/Input.h"

#include <algorithm>

namespace platform::sdl {

glm::vec2 PixelMapping::FromWindow(float x, float y) const {
    // A window size of zero counts as 1, which keeps the division defined. With 600 window rows
    // over 1200 drawable rows, y = 599 gives 0 and y = 0 gives 1198.
    const float sx = static_cast<float>(drawableWidth) / static_cast<float>(std::max(windowWidth, 1));
    const float sy = static_cast<float>(drawableHeight) / static_cast<float>(std::max(windowHeight, 1));
    // Row 0 of the window is the top row, screen row height - 1.
    return {x * sx, (static_cast<float>(windowHeight) - 1.0f - y) * sy};
}

glm::vec2 PixelMapping::FromNormalised(float x, float y) const {
    // Here y is a fraction and not a row, so nothing is subtracted for the last row: y = 0 gives
    // drawableHeight itself.
    return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

int SdlInput::FingerDown(SDL_TouchID touch, SDL_FingerID finger) {
    const int held = FingerId(touch, finger, false);
    if (held >= 0) return held;
    // Takes the lowest free id: with 0 and 2 held, the new finger gets 1.
    int id = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const HeldFinger& f) { return f.id == id; }))
        ++id;
    fingers.push_back({touch, finger, id});
    return id;
}

int SdlInput::FingerId(SDL_TouchID touch, SDL_FingerID finger, bool release) {
    for (auto it = fingers.begin(); it != fingers.end(); ++it)
        if (it->touch == touch && it->finger == finger) {
            // Copied out first, because erase invalidates the iterator.
            const int id = it->id;
            if (release) fingers.erase(it);
            return id;
        }
    return -1;
}

bool SdlInput::Handle(const SDL_Event& e, const PixelMapping& mapping) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        const glm::vec2 p =
            mapping.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            Input::mouseStandsInForTouch = true;
            Input::Queue(InputEvent::Down(InputEvent::mousePointer, p));
        } else {
            Input::Queue(InputEvent::Up(InputEvent::mousePointer, p));
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        Input::Queue(
            InputEvent::Move(InputEvent::mousePointer, mapping.FromWindow(static_cast<float>(e.motion.x),
                                                                          static_cast<float>(e.motion.y))));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touches SDL made up from the mouse: the mouse events already carry them.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        // A trackpad's fingers move the mouse pointer; only touch screens give touches.
        const SDL_TouchDeviceType kind = SDL_GetTouchDeviceType(e.tfinger.touchId);
        if (kind == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || kind == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE)
            return true;
        const glm::vec2 p = mapping.FromNormalised(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) {
            Input::mouseStandsInForTouch = false;
            Input::Queue(InputEvent::Down(FingerDown(e.tfinger.touchId, e.tfinger.fingerId), p));
            return true;
        }
        // An up releases the id as it is read, so the next finger down may reuse it. A move or up
        // with no recorded down gives -1 and is dropped.
        const int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERUP);
        if (id < 0) return true;
        Input::Queue(e.type == SDL_FINGERUP ? InputEvent::Up(id, p) : InputEvent::Move(id, p));
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key queues one down and, later, one up.
        if (e.key.repeat) return true;
        const char* name = SDL_GetKeyName(e.key.keysym.sym);
        if (!name || !*name) return true;
        Input::Queue(InputEvent::Key(name, e.type == SDL_KEYDOWN));
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform::sdl
