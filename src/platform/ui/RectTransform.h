#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/ui/Screen.h"

#include <glm/glm.hpp>

namespace platform {

// A user-interface rectangle laid out inside its parent rectangle: the nearest RectTransform up
// the transform chain, else the whole Screen. A RectTransform on an object with a Canvas and no
// parent rectangle covers the Screen whatever its fields say.
//
// The anchors are fractions of the parent rectangle; the rectangle's size is the anchors' span
// plus sizeDelta; anchoredPosition places the pivot relative to the anchors' point at the pivot
// fraction. The object's transform.localScale (x, y) scales the rectangle about its pivot, and
// scales everything below it. The transform's local position and rotation play no part; objects
// without a RectTransform between two rectangles are passed over.
class RectTransform : public SceneBehaviour {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    template <class V>
    void Fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
        v("pivot", pivot);
    }

    // Screen pixels = origin + scale * (a point in this rectangle's own units, pivot at 0).
    struct Layout {
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
        Rect local; // this rectangle in its own units
    };

    RectTransform* ParentRect() const;
    bool CoversScreen() const; // a root canvas's rectangle
    Layout ComputeLayout() const;
    // In screen pixels, origin bottom left.
    Rect GetScreenRect() const;
    // The rectangle's size in its own (unscaled) units.
    glm::vec2 GetSize() const;
    // Where the pivot is on the screen.
    glm::vec2 GetScreenPosition() const;
    // Moves the pivot onto a screen point by changing anchoredPosition (a parent scaled to zero
    // on an axis leaves that axis alone).
    void SetScreenPosition(glm::vec2 screenPoint);
};

} // namespace platform
