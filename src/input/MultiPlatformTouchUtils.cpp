/*
 * Reads the mouse button in desktop mode and the engine's touch list otherwise, and reports both
 * as the same phases and positions. Whether a touch began over the user interface is settled once,
 * in its Began frame, and kept in isObjCovering for the later frames. That frame must therefore be
 * read through GetTouchWithGUI, or the flag still describes an earlier touch.
 */
#include "input/MultiPlatformTouchUtils.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/EventSystem.h"

#include <cstdio>
#include <exception>
#include <string>

using platform::Input;

namespace {

bool Desktop() {
    return Input::mouseStandsInForTouch;
}

// Null for an index outside the current list, which the callers turn into None or a zero position.
const platform::Touch* TouchAt(int i) {
    if (i < 0 || i >= Input::touchCount) return nullptr;
    return &Input::GetTouch(i);
}

void ReportCoveringFailure(int fingerId, const std::string& why) {
    platform::Log::Error("MultiPlatformTouchUtils: the query whether pointer " + std::to_string(fingerId) +
                         " is over the user interface failed (" + why + ")");
    platform::Log::Error("カバーオブジェクトを検知しない扱いでエラーハンドルします。");
}

} // namespace

int MultiPlatformTouchUtils::touchCount() {
    // The release frame still counts as a touch; at 0 a caller that stops early would never read
    // Ended.
    if (Desktop())
        return Input::GetMouseButton(0) || Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0) ? 1 : 0;
    return Input::touchCount;
}

TouchInfo MultiPlatformTouchUtils::GetTouch(int i) {
    // Down is tested before held, so a press frame in which the button also reads as held is still
    // Began, not Moved.
    if (Desktop()) {
        // A held mouse is always Moved: the editor never reports Stationary.
        if (Input::GetMouseButtonDown(0)) return TouchInfo::Began;
        if (Input::GetMouseButton(0)) return TouchInfo::Moved;
        if (Input::GetMouseButtonUp(0)) return TouchInfo::Ended;
        return TouchInfo::None;
    }
    const platform::Touch* t = TouchAt(i);
    // The cast holds only while both enums keep the same numbering.
    return t ? static_cast<TouchInfo>(t->phase) : TouchInfo::None;
}

TouchInfo MultiPlatformTouchUtils::GetTouchWithGUI(int i) {
    if (Desktop()) {
        if (Input::GetMouseButtonDown(0)) {
            // Asked only on the press: a drag that starts on the game view and runs onto a button
            // stays visible, and one that starts on a button stays hidden.
            checkObjCovering(platform::InputEvent::mousePointer);
            return isObjCovering ? TouchInfo::None : TouchInfo::Began;
        }
        if (Input::GetMouseButton(0)) return isObjCovering ? TouchInfo::None : TouchInfo::Moved;
        if (Input::GetMouseButtonUp(0)) return isObjCovering ? TouchInfo::None : TouchInfo::Ended;
        return TouchInfo::None;
    }
    const platform::Touch* t = TouchAt(i);
    if (!t) return TouchInfo::None;
    // Ask by finger id, not list index: once an older finger lifts the two differ.
    if (t->phase == platform::TouchPhase::Began) checkObjCovering(t->fingerId);
    return isObjCovering ? TouchInfo::None : static_cast<TouchInfo>(t->phase);
}

void MultiPlatformTouchUtils::checkObjCovering(int fingerId) {
    // A broken user interface must not swallow the player's touches.
    isObjCovering = false;
    const platform::EventSystem* events = platform::EventSystem::current;
    if (!events) {
        ReportCoveringFailure(fingerId, "no event system");
        return;
    }
    // A query that throws never reaches the assignment, so the flag keeps the false set above.
    try {
        isObjCovering = events->IsPointerOverGameObject(fingerId);
    } catch (const std::exception& e) {
        ReportCoveringFailure(fingerId, e.what());
    } catch (...) {
        ReportCoveringFailure(fingerId, "unknown error");
    }
}

glm::vec3 MultiPlatformTouchUtils::GetTouchPosition(int i) {
    if (Desktop()) {
        // Uses the phase without the interface check, since GetTouchWithGUI would run the covering
        // query a second time on a press.
        if (GetTouch(i) == TouchInfo::None) return glm::vec3(0.0f);
        PreviousPosition = glm::vec3(glm::vec2(Input::mousePosition), 0.0f);
        return PreviousPosition;
    }
    const platform::Touch* t = TouchAt(i);
    if (!t) return glm::vec3(0.0f);
    TouchPosition.x = t->position.x;
    TouchPosition.y = t->position.y;
    return TouchPosition;
}

void MultiPlatformTouchUtils::Reset() {
    TouchPosition = glm::vec3(0.0f);
    PreviousPosition = glm::vec3(0.0f);
    isObjCovering = false;
}
