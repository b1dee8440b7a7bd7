#pragma once

#include "platform/assets/JsonFields.h"
#include "platform/scene/SceneBehaviour.h"
#include "platform/ui/Screen.h"

#include <glm/glm.hpp>
#include <string>

namespace platform {

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// A text label. On a screen-space canvas it fills its object's RectTransform. With worldSpace
// it is a label in the world: drawn at its transform's world position as the main camera sees
// it, at a fixed pixel size (its RectTransform's sizeDelta times local scale, about the pivot;
// a point without one), hidden when the point is behind the camera. World labels need no canvas
// and never catch pointers.
class Text : public SceneBehaviour {
public:
    std::string text;
    int fontSize = 14; // pixels
    glm::vec4 color{0.2f, 0.2f, 0.2f, 1.0f};
    TextAlignment alignment = TextAlignment::Left;
    bool raycastTarget = false;
    bool worldSpace = false;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("fontSize", fontSize);
        v("color", color);
        v("alignment", alignment);
        v("raycastTarget", raycastTarget);
        v("worldSpace", worldSpace);
    }

    // Where the label is on the screen, pixels, origin bottom left. False when it has no place
    // there (a screen label without a RectTransform; a world label behind or without a camera).
    bool GetScreenRect(Rect& out) const;
};

// Content names alignments "left", "center", "right" (numbers 0-2 are read too).
template <>
struct ValueIO<TextAlignment> {
    static void Read(TextAlignment& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const TextAlignment& value);
};

} // namespace platform
