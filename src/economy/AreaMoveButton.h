#pragma once

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

// One of the two area move buttons of the play screen.
class AreaMoveButton : public platform::SceneBehaviour {
public:
    platform::Button* button = nullptr;
    platform::SceneObject* exclamationIcon = nullptr; // scene data; no code drives it

    template <class V>
    void Fields(V& v) {
        v("button", button);
        v("exclamationIcon", exclamationIcon);
    }
};
