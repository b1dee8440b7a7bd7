#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {

class SceneObject;

// The root of a screen-space user interface: it covers the Screen, and only what lies under an
// enabled Canvas is drawn and hit by pointers. Root canvases draw in rising sortingOrder (scene
// order among equals); their contents in depth-first child order, later on top. A canvas under
// another one draws as part of it.
//
// referenceWidth > 0 lays the canvas out for a screen that many units wide: every size and
// position under it, fonts included, is scaled by Screen::width / referenceWidth, so one layout
// reads alike at 540 and at 1080 pixels across. 0 keeps one unit per pixel.
class Canvas : public SceneBehaviour {
public:
    static constexpr unsigned sceneRoles = uiPartRole;
    int sortingOrder = 0;
    float referenceWidth = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("sortingOrder", sortingOrder);
        v("referenceWidth", referenceWidth);
    }

    // The outermost canvas above (or on) the object when every canvas on the way is enabled;
    // else none.
    static Canvas* RootOf(const SceneObject& object);
};

} // namespace platform
