/*
 * Writes the safe area into the object's rectangle as anchors, fractions of the screen, with no
 * offset or extra size, overwriting whatever those fields held on each Fit.
 */
#include "platform/ui/SafeAreaPanel.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void SafeAreaPanel::Fit() {
    auto* rect = gameObject->GetBehaviour<RectTransform>();
    if (!rect)
        throw std::logic_error("SafeAreaPanel on '" + gameObject->name + "': no UI rectangle on the object");
    // Avoids dividing by zero; the previous anchors stay.
    if (Screen::width <= 0 || Screen::height <= 0) return;
    const glm::vec2 size(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    const Rect& safe = Screen::safeArea;
    // A safe area reaching past the screen (a stale one after a resize) is cut to it.
    const glm::vec2 low = glm::clamp(glm::vec2(safe.x, safe.y) / size, 0.0f, 1.0f);
    // Using low as the lower bound keeps the size from going negative. On a 960 high screen, y 96
    // and height 768 give 0.1 and 0.9.
    const glm::vec2 high =
        glm::clamp(glm::vec2(safe.x + safe.width, safe.y + safe.height) / size, low, glm::vec2(1.0f));
    rect->anchorMin = low;
    rect->anchorMax = high;
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {0.0f, 0.0f};
}

} // namespace platform
