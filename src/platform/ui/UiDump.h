#pragma once

#include <string>
#include <vector>

namespace platform {

class Scene;

// The --dump-ui lines: one JSON object per visible button and text, in scene order (an object's
// behaviours in their order):
//     {"name":…,"rect":[x,y,w,h],"interactable":…,"text":…}
// rect in screen pixels, origin bottom left, to 0.01 px. A button's interactable is what the
// player gets (canvas groups included) and its text that of the first enabled Text at or below it (on
// an active object), or null; a text is never interactable. Visible: active, enabled, combined canvas-group
// alpha above 0, and placed on the screen (under an enabled canvas with a RectTransform, or a world label in
// front of the camera).
class UiDump {
public:
    static std::vector<std::string> Lines(const Scene& scene);
};

} // namespace platform
