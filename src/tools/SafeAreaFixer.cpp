/*
 * Turns the safe area from pixels into anchor fractions of the screen, once, when the object wakes
 * on the matching platform.
 */
#include "tools/SafeAreaFixer.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <stdexcept>

namespace CommonTamselHC::UI {

void SafeAreaFixer::Awake() {
    if (platform::Screen::platformName != iPhonePlatform) return;
    // Must come first, since FixToSafeArea works from the stored rectangle and does not query the
    // safe area itself.
    ReferenceSafeAreaRect();
    FixToSafeArea();
}

void SafeAreaFixer::ReferenceSafeAreaRect() {
    safeAreaRect = platform::Screen::safeArea;
}

void SafeAreaFixer::FixToSafeArea() {
    targetRectTran = gameObject->GetBehaviour<platform::RectTransform>();
    if (!targetRectTran)
        throw std::logic_error("SafeAreaFixer on '" + gameObject->name + "': no UI rectangle on the object");
    screenSize = {platform::Screen::width, platform::Screen::height};
    // Guards the divisions below and leaves the anchors as they were.
    if (screenSize.x <= 0 || screenSize.y <= 0) return; // no screen to fit to
    const glm::vec2 size(screenSize);
    // On a 1000 x 2000 screen, a safe area at (0, 100) sized 1000 x 1800 gives anchors (0, 0.05)
    // and (1, 0.95).
    targetRectTran->anchorMin = glm::vec2(safeAreaRect.x, safeAreaRect.y) / size;
    targetRectTran->anchorMax =
        glm::vec2(safeAreaRect.x + safeAreaRect.width, safeAreaRect.y + safeAreaRect.height) / size;
}

} // namespace CommonTamselHC::UI
