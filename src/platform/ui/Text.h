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
// a point without one), hidden when the point is behind the camera. A world label with a
// referenceWidth is laid out for a screen that many pixels wide and scales with the screen's
// width, as a canvas with one does. World labels need no canvas and never catch pointers.
class Text : public SceneBehaviour {
public:
    static constexpr unsigned sceneRoles = uiPartRole;
    std::string text;
    int fontSize = 14; // pixels
    glm::vec4 color{0.2f, 0.2f, 0.2f, 1.0f};
    TextAlignment alignment = TextAlignment::Left;
    bool raycastTarget = false;
    bool worldSpace = false;
    float referenceWidth = 0.0f; // world labels only; 0: fixed pixels
    // A rim of this colour round every letter, outlineWidth pixels wide (scaled as fontSize is), so
    // the text reads on any ground: light letters, dark rim. Width 0 or a clear colour: no rim.
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;
    // World labels only: where such labels would overlap on the screen, only the one nearest the
    // camera shows (a held worker's comes nearest), so a crowd never shows a smear of letters.
    bool hideWhenCrowded = false;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("fontSize", fontSize);
        v("color", color);
        v("alignment", alignment);
        v("raycastTarget", raycastTarget);
        v("worldSpace", worldSpace);
        v("referenceWidth", referenceWidth);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("hideWhenCrowded", hideWhenCrowded);
    }

    // What a world label's size and letters are multiplied by on this screen.
    float WorldScale() const;

    // Where the label is on the screen, pixels, origin bottom left. False when it has no place
    // there (a screen label without a RectTransform; a world label behind or without a camera).
    bool GetScreenRect(Rect& out) const;
    // A world label's distance from the camera along its view, or a negative number when it has
    // no place on the screen.
    float ViewDepth() const;
    // About what its letters cover on the screen, centred on `rect` (from GetScreenRect): a line
    // of average letters, the rim included. For telling crowded labels apart without a font.
    Rect ApproximateInkRect(const Rect& rect) const;
};

// Content names alignments "left", "center", "right" (numbers 0-2 are read too).
template <>
struct ValueIO<TextAlignment> {
    static void Read(TextAlignment& value, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const TextAlignment& value);
};

} // namespace platform
