#pragma once

#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>

namespace platform {

// A filled rectangle over the object's RectTransform, optionally with rounded corners.
// With raycastTarget it catches pointers (and hides them from what lies below).
class Image : public SceneBehaviour {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f}; // linear RGBA, 0..1
    float cornerRadius = 0.0f;               // pixels of the unscaled rectangle
    bool raycastTarget = true;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("cornerRadius", cornerRadius);
        v("raycastTarget", raycastTarget);
    }
};

} // namespace platform
